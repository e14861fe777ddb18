#include "rules/ruleorder.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/settings.h"
#include "rulefixture.h"
#include "rules/ruleparser.h"

namespace {

using testutil::Dumprules;

class Ruleorder : public ::testing::Test {
 protected:
  void SetUp() override { testutil::Resetall(); }
  void TearDown() override { testutil::Resetall(); }

  // The rule phase on text, with sorting and checking as given.
  void Runphase(const std::string& text, bool sort, bool check) {
    testutil::Resetall();
    path_ = dir_.File("rules");
    testutil::Writefile(path_, text);
    driver::Settings.Rulefilename = {path_.c_str(), path_.size()};
    driver::Settings.Issort = sort;
    driver::Settings.Ischeck = check;
    rules::Readrulefile();
  }
  // The left sides of the final list, in order.
  static std::string Order() {
    std::string s;
    for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) {
      s.append(reinterpret_cast<const char*>(r->Leftptr), r->Leftlen);
      s += ',';
    }
    return s;
  }

  testutil::Tempdir dir_;
  std::string path_;
};

TEST_F(Ruleorder, SortIsStableAndUnsigned) {
  Runphase("(p5\"A\"=>\"\")(p3\"C\"=>\"\")(p3\"E\"=>\"\")", true, false);
  EXPECT_EQ(Order(), "C,E,A,");
  Runphase("(p4294967295\"x\"=>\"\")(p0\"y\"=>\"\")(p2147483648\"z\"=>\"\")", true, true);
  EXPECT_EQ(Order(), "y,z,x,");
  Runphase("(p1\"a\"=>\"\")(p2\"b\"=>\"\")(p4\"d\"=>\"\")(p3\"c\"=>\"\")", true, true);
  EXPECT_EQ(Order(), "a,b,c,d,");  // the last two exchanged
  Runphase("(p9\"a\"=>\"\")(p8\"b\"=>\"\")(p7\"c\"=>\"\")(p6\"d\"=>\"\")(p5\"e\"=>\"\")", true, true);
  EXPECT_EQ(Order(), "e,d,c,b,a,");
  Runphase("(p1\"a\"=>\"\")(p2\"b\"=>\"\")(p1\"c\"=>\"\")", false, true);
  EXPECT_EQ(Order(), "a,b,c,");  // file order without sorting
  Runphase("(\"only\"=>\"\")", true, true);
  EXPECT_EQ(Order(), "only,");
  EXPECT_EQ(rules::Fstruleptr->Nextptr, nullptr);
  Runphase("-- nothing\n", true, true);
  EXPECT_EQ(rules::Fstruleptr, nullptr);
}

TEST_F(Ruleorder, CheckFailures) {
  struct Case {
    std::string Text;
    bool Sort;
    int Status;
    std::string Message;
  } cases[] = {
      {"(p5#65=>#66)(p3#67=>#68)(p3#69=>#70)", true, 18,
       "more then one rule owns priority 3, halting"},
      {"(p2#65=>#66)(p2#67=>#68)", false, 18, "more then one rule owns priority 2, halting"},
      {"(p4294967295#65=>#66)(p4294967295#67=>#68)", true, 18,
       "more then one rule owns priority 4294967295, halting"},
      {"(p5#65=>#66)(p1\"\"=>#68)", true, 17,
       "lowest rule searches empty word and doesn't terminate, halting"},
      {"(\"\"=>#66)(p0#67=>#68)", true, 17,
       "lowest rule searches empty word and doesn't terminate, halting"},
      {"(p1\"\"=>#68)(p9#65=>#66)", false, 17,
       "lowest rule searches empty word and doesn't terminate, halting"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(Runphase(c.Text, c.Sort, true), ::testing::ExitedWithCode(c.Status),
                "^" + c.Message + "\n$")
        << c.Text;
  }
}

TEST_F(Ruleorder, ChecksThatPass) {
  Runphase("(p5#65=>#66)(p1$\"\"=>#68)", true, true);
  EXPECT_EQ(Dumprules(), "1 T \"\"=>\"D\"; 5 - \"A\"=>\"B\"");
  Runphase("(p9#65=>#66)(p1\"\"=>#68)", false, true);  // not the first rule
  EXPECT_EQ(Order(), "A,,");
  Runphase("(p1#65=>#66)(p2#67=>#68)(p1#69=>#70)", false, true);
  EXPECT_EQ(Order(), "A,C,E,");
  // With checking off, anything reaches the interpreter.
  Runphase("(p5#65=>#66)(p3\"\"=>#68)(p3#69=>#70)", true, false);
  EXPECT_EQ(Order(), ",E,A,");
}

}  // namespace
