// Requires: checked in the check builds, nothing elsewhere.
#include "driver/requires.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "driver/growarray.h"
#include "testutil.h"
#include "word/interpreter.h"

namespace {

#ifdef TAVRI_CHECK_STEPS
constexpr bool Ischeckbuild = true;
#else
constexpr bool Ischeckbuild = false;
#endif

// The condition is evaluated exactly where it is checked.
TEST(Requires, EvaluatesOnlyInTheCheckBuild) {
  int evaluated = 0;
  Requires(++evaluated > 0);
  EXPECT_EQ(evaluated, Ischeckbuild ? 1 : 0);
}

// A broken requirement ends the run at once, naming the condition.
TEST(Requires, BrokenRequirementEndsTheCheckBuild) {
  if (!Ischeckbuild) GTEST_SKIP() << "requirements are checked in the check builds only";
  testutil::Resetall();
  bool ended = false;
  EXPECT_DEATH(word::Makesteps(1, ended),
               "requirement broken: Isbegun \\([^)]*interpreter\\.cpp:[0-9]+\\)");
  uint32_t* p = nullptr;
  uint64_t cap = 32;
  EXPECT_DEATH(driver::Growstorage(p, 0, cap, 16),
               "requirement broken: used <= cap && cap < need \\([^)]*growarray\\.h:[0-9]+\\)");
}

}  // namespace
