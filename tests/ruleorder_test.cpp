#include "rules/ruleorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "rulefixture.h"
#include "rules/rulelist.h"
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
  Runphase("(p9\"a\"=>\"\")(p8\"b\"=>\"\")(p7\"c\"=>\"\")(p6\"d\"=>\"\")(p5\"e\"=>\"\")", true,
           true);
  EXPECT_EQ(Order(), "e,d,c,b,a,");
  Runphase("(p1\"a\"=>\"\")(p2\"b\"=>\"\")(p1\"c\"=>\"\")", false, true);
  EXPECT_EQ(Order(), "a,b,c,");  // file order without sorting
  Runphase("(\"only\"=>\"\")", true, true);
  EXPECT_EQ(Order(), "only,");
  EXPECT_EQ(rules::Fstruleptr->Nextptr, nullptr);
  Runphase("-- nothing\n", true, true);
  EXPECT_EQ(rules::Fstruleptr, nullptr);
}

// The exchange passes that the merge sort replaced, kept as the reference:
// passes over neighbouring pairs that exchange a pair whose first priority
// is strictly greater, until a pass exchanges nothing. Returns the file
// positions in the final order.
std::vector<size_t> Exchangeorder(const std::vector<uint32_t>& prios) {
  std::vector<size_t> order(prios.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  bool sorted;
  do {
    sorted = true;
    for (size_t i = 0; i + 1 < order.size(); ++i) {
      if (prios[order[i]] > prios[order[i + 1]]) {
        std::swap(order[i], order[i + 1]);
        sorted = false;
        ++i;  // the moved record meets its new neighbour in the next pass
      }
    }
  } while (!sorted);
  return order;
}

// Builds the closed list of records with these priorities (the sentinels in
// place, as the parser leaves it), sorts it and returns the file positions
// in the list's new order; the sentinels must frame exactly the records
// made. Frees the list.
std::vector<size_t> Sortedorder(const std::vector<uint32_t>& prios) {
  std::vector<rules::Rule*> made;
  rules::Rule* last = rules::Openrulelist();
  if (prios.empty()) {
    std::free(last);
    last = rules::Fstruleptr;
  }
  for (size_t i = 0; i < prios.size(); ++i) {
    if (i > 0) last = rules::Appendrule(last);
    last->Prio = prios[i];
    last->Textofs = i;  // the sort never reads it
    made.push_back(last);
  }
  rules::Closerulelist(last);
  rules::Rule* const head = rules::Fstruleptr;
  rules::Rule* const tail = rules::Talruleptr;
  rules::Sortrules();
  EXPECT_EQ(rules::Fstruleptr, head);
  EXPECT_EQ(rules::Talruleptr, tail);
  EXPECT_EQ(tail->Nextptr, tail);  // the tail keeps its self-link
  std::vector<size_t> order;
  for (rules::Rule* r = head->Nextptr; r != tail && order.size() <= made.size(); r = r->Nextptr) {
    const size_t i = static_cast<size_t>(r->Textofs);
    EXPECT_TRUE(i < made.size() && made[i] == r);
    order.push_back(i);
  }
  rules::Releasesentinels();
  rules::Resetrulelist();
  return order;
}

// Many random lists: sizes 0, 1, 2 and up, priorities from the whole range,
// from a few values (many equal), the extremes, lists already in order,
// reversed, or with only their last pair out of order.
TEST_F(Ruleorder, SortGivesTheOrderOfTheExchangePasses) {
  std::mt19937 rng(1216);
  const uint32_t extremes[] = {0, 1, 2147483647u, 2147483648u, 4294967294u, 4294967295u};
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 64; ++n) sizes.push_back(n);
  for (int k = 0; k < 40; ++k) sizes.push_back(65 + rng() % 2000);
  for (size_t n : sizes) {
    for (int kind = 0; kind < 7; ++kind) {
      std::vector<uint32_t> prios(n);
      for (uint32_t& p : prios) {
        switch (kind) {
          case 0: p = static_cast<uint32_t>(rng()); break;
          case 1: p = rng() % 3; break;
          case 2: p = extremes[rng() % 6]; break;
          default: p = rng() % 1000; break;
        }
      }
      if (kind == 3) std::stable_sort(prios.begin(), prios.end());
      if (kind == 4) std::sort(prios.begin(), prios.end(), std::greater<uint32_t>());
      if (kind == 5 && n >= 2) {
        std::sort(prios.begin(), prios.end());
        prios[n - 2] = prios[n - 1] + 1;  // the last pair out of order
      }
      if (kind == 6) std::fill(prios.begin(), prios.end(), 7u);
      ASSERT_EQ(Sortedorder(prios), Exchangeorder(prios)) << "size " << n << " kind " << kind;
    }
  }
}

// 65,536 records in descending order of priority, every priority shared by
// two neighbours: the result is ascending, and each pair keeps its order.
TEST_F(Ruleorder, SortOfManyRulesInDescendingOrder) {
  const size_t n = 65536;
  std::vector<uint32_t> prios(n);
  for (size_t i = 0; i < n; ++i) prios[i] = static_cast<uint32_t>((n - 1 - i) / 2);
  const std::vector<size_t> order = Sortedorder(prios);
  ASSERT_EQ(order.size(), n);
  for (size_t k = 0; k < n; ++k) {
    ASSERT_EQ(order[k], k % 2 == 0 ? n - 2 - k : n - k) << k;
  }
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
