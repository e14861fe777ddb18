#include "word/interpreter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "rules/rulelist.h"
#include "rules/ruleparser.h"
#include "word/inputloader.h"
#include "word/matchsearch.h"
#include "word/outputwriter.h"
#include "word/rewrite.h"
#include "word/searchsettings.h"
#include "word/steploop.h"
#include "word/word_testing.h"
#include "word/wordstore.h"
#include "wordfixture.h"

namespace {

using testutil::Rulespec;
using testutil::Wordtest;

class Interpreter : public Wordtest {
 protected:
  void TearDown() override {
    word::Endsteploop();
    Wordtest::TearDown();
  }
  std::string Run(const std::string& w, const std::vector<Rulespec>& rs, uint32_t blocksize = 16) {
    Setblocksize(blocksize);
    Loadword(w);
    Makerules(rs);
    word::Interpret();
    return Dumpword();
  }
};

TEST_F(Interpreter, Examples) {
  struct Case {
    std::string Word;
    std::vector<Rulespec> Rules;
    std::string Result;
  } cases[] = {
      {"aaab", {{"aab", "X", true}}, "aX"},
      {"abcabc", {{"bc", "", false}}, "aa"},
      {"hello", {{"l", "LL", true}}, "heLLlo"},
      {"abab", {{"ba", "ab", false}}, "aabb"},
      {"q", {{"", "xyz", true}}, "xyzq"},
      {"q", {{"q", "", false}, {"", "xyz", true}}, "xyz"},  // the empty word
      {"ab", {{"abc", "X", false}}, "ab"},                  // longer than the word
      {"abc", {{"abc", "XY", false}}, "XY"},                // the whole word
      {"abc", {}, "abc"},                                   // no rule
      {"ab", {{"zz", "", false}, {"", "", true}}, "ab"},    // L = R = 0
      // After a later rule applies, the first rule is tried again.
      {"ba", {{"ab", "X", true}, {"ba", "ab", false}}, "X"},
      // An earlier rule wins over one that occurs further left.
      {"xay", {{"y", "Y", true}, {"x", "X", true}}, "xaY"},
      {"abcd", {{"bc", "1234", true}}, "a1234d"},
      {"abcdef", {{"bcde", "X", true}}, "aXf"},
      {"abcdef", {{"abcd", "", true}}, "ef"},
  };
  for (const Case& c : cases) {
    testutil::Resetall();
    EXPECT_EQ(Run(c.Word, c.Rules), c.Result) << c.Word;
  }
}

TEST_F(Interpreter, EmptyWordStillTakesEmptyLeftSide) {
  Setblocksize(16);
  Loadword("ab");
  Makerules({{"ab", "", false}, {"x", "y", false}, {"", "", true}});
  word::Interpret();
  EXPECT_EQ(word::Fstchlstelmptr, 0u);
  word::Matchpos m;
  EXPECT_EQ(word::Findstep(m), rules::Fstruleptr->Nextptr->Nextptr);
  EXPECT_EQ(m.Matchptr, 0u);
}

// A word that fills its block exactly has no free node: a longer right side
// adds one block and links its highest nodes, last character first.
TEST_F(Interpreter, GrowthAddsABlockOnlyWhenTheListIsDry) {
  std::string w(16, 'a');
  w[5] = 'c';
  EXPECT_EQ(Run(w, {{"c", "XYZ", true}}), w.substr(0, 5) + "XYZ" + w.substr(6));
  ASSERT_EQ(Blockcnt(), 2u);
  word::Chlstref b2 = Block(2);
  word::Chlstref x = Block(1) + 5;
  EXPECT_EQ(word::Nodebase[x].Ch, 'X');
  EXPECT_EQ(word::Nodebase[x].Nextptr, b2 + 14);
  EXPECT_EQ(word::Nodebase[b2 + 14].Ch, 'Y');
  EXPECT_EQ(word::Nodebase[b2 + 14].Nextptr, b2 + 15);
  EXPECT_EQ(word::Nodebase[b2 + 15].Ch, 'Z');
  EXPECT_EQ(Dumpfree().size(), 14u);
  EXPECT_EQ(Dumpfree().front(), b2 + 13);
}

TEST_F(Interpreter, ReleasedNodesServeGrowthBeforeNewBlocks) {
  // Grow to several blocks, shrink to one character, grow again.
  std::string w = "s";
  Run(w, {{"s", std::string(100, 'g') + "s", true}});
  uint32_t peak = Blockcnt();
  EXPECT_EQ(peak, 7u);  // 101 characters in blocks of 16
  testutil::Resetall();
  Setblocksize(16);
  Loadword("s");
  Makerules({{"s", std::string(100, 'g') + "t", false},
             {"gt", "t", false},  // eats the g's one by one
             {"t", "u", true}});
  word::Interpret();
  EXPECT_EQ(Dumpword(), "u");
  uint32_t after = Blockcnt();
  size_t freecnt = Dumpfree().size();
  EXPECT_EQ(after, peak);
  EXPECT_EQ(freecnt, after * 16 - 1);
  // Grow again by fewer characters than are free: no new block.
  word::Matchpos m;
  m.Matchptr = word::Fstchlstelmptr;
  m.Predptr = 0;
  rules::Rule big = {nullptr, true, 0, 1, 90, nullptr, nullptr, 0};
  std::string right(90, 'r');
  big.Leftptr = reinterpret_cast<const uint8_t*>("u");
  big.Rightptr = reinterpret_cast<const uint8_t*>(right.data());
  word::Rewriteoccurrence(&big, m);
  EXPECT_EQ(Blockcnt(), after);
  EXPECT_EQ(Dumpword(), right);
}

TEST_F(Interpreter, SurplusNodesAreReleasedInWordOrder) {
  Setblocksize(16);
  Loadword("abcdef");
  word::Chlstref b = Block(1);
  Makerules({{"bcde", "X", true}});
  word::Interpret();
  std::vector<word::Chlstref> free = Dumpfree();
  // c, d, e released in word order: e is on top.
  ASSERT_GE(free.size(), 3u);
  EXPECT_EQ(free[0], b + 4);
  EXPECT_EQ(free[1], b + 3);
  EXPECT_EQ(free[2], b + 2);
}

// The interpreter's step loop against a plain string model, in runs of one
// to five steps and now and then of up to 200. Many rule sets begin with a
// rule whose sides have one length, which runs of several steps rewrite in
// a loop of their own; half the rounds use a small ring, which loses
// entries the walk needs. Every third round goes through Makesteps with
// the plain scan beginning the run, until its small budget is spent.
TEST_F(Interpreter, AgreesWithAStringModel) {
  std::mt19937 rng(20261216);
  const std::string alphabet("ab\0\xff", 4);
  auto randstr = [&](size_t maxlen) {
    std::string s;
    size_t n = rng() % (maxlen + 1);
    for (size_t i = 0; i < n; ++i) s += alphabet[rng() % (rng() % 2 ? 2 : 4)];
    return s;
  };
  for (int round = 0; round < 1500; ++round) {
    testutil::Resetall();
    uint32_t bs = std::vector<uint32_t>{16, 17, 23, 64}[rng() % 4];
    Setblocksize(bs);
    std::vector<Rulespec> rs;
    size_t nrules = rng() % 5;
    for (size_t i = 0; i < nrules; ++i) {
      rs.push_back({randstr(3), randstr(4), rng() % 4 == 0});
    }
    if (!rs.empty() && rng() % 2 == 0) {
      // A swap-like first rule: a side of the same length, not terminating.
      std::string right = rs[0].Left;
      for (char& c : right) c = alphabet[rng() % 2];
      rs[0] = {rs[0].Left + "b", right + "a", false};
    }
    std::string model = randstr(round % 4 == 0 ? 300 : 40);
    if (model.empty()) model = "a";
    Loadword(model);
    Makerules(rs);
    Varysearch(round);
    const bool scanfirst = round % 3 == 1;
    if (scanfirst) {
      word::Stepsearch.Cheapbuild = 0;
      word::Beginsteps();
    } else {
      word::Beginsteploop();
    }
    bool over = false;
    for (int run = 0; run < 60 && !over && model.size() <= 2000; ++run) {
      const uint64_t want = 1 + rng() % (rng() % 4 == 0 ? 200 : 5);
      const uint64_t steps = Modelsteps(model, rs, want, over);
      bool ended = false;
      ASSERT_EQ(scanfirst ? word::Makesteps(want, ended) : word::Runsteploop(want, ended), steps)
          << "round " << round;
      ASSERT_EQ(ended, over) << "round " << round;
      ASSERT_EQ(Dumpword(), model) << "round " << round << " run " << run;
      ASSERT_TRUE(word::Isplainscanning() || word::Checksteploop())
          << "round " << round << " run " << run;
    }
  }
}

// Step by step through the interface for programs that watch a run: each
// step names the rule (by its place in the list) and the position that the
// plain model finds, also for a rule set whose automaton takes blocks of
// several megabytes (the trie and the table of a 300,000-byte side). Once
// with the automaton built at once, once with the direct scan making the
// first steps, as far as its small budget goes.
TEST_F(Interpreter, StepByStepReportsRuleAndPosition) {
  const std::string huge(300000, 'q');
  struct Case {
    std::string Word;
    std::vector<Rulespec> Rules;
  } cases[] = {
      {"bbbababaabab", {{"ba", "ab", false}}},
      {"abcabc", {{"zz", "", false}, {"bc", "", false}, {"", "x", true}}},
      {"111*11", testutil::Unarymultiplication()},
      {"bbbababaabab", {{huge, "", false}, {"ba", "ab", false}}},
      {"abcabc", {{"bc", "", false}, {huge, "", false}, {"", "x", true}}},
  };
  for (const uint64_t cheap : {~uint64_t{0}, uint64_t{0}}) {
    word::Stepsearch.Cheapbuild = cheap;
    for (const Case& c : cases) {
      testutil::Resetall();
      Setblocksize(16);
      Loadword(c.Word);
      Makerules(c.Rules);
      word::Beginsteps();
      std::string model = c.Word;
      for (bool over = false; !over;) {
        // The model's step: the first rule that occurs, where it occurs first.
        size_t which = c.Rules.size(), at = 0;
        for (size_t i = 0; i < c.Rules.size() && which == c.Rules.size(); ++i) {
          at = model.find(c.Rules[i].Left);
          if (at != std::string::npos) which = i;
        }
        bool ended = false;
        const uint64_t made = word::Makesteps(1, ended);
        word::Stepreport r;
        const bool stepped = word::Laststep(r);
        if (which == c.Rules.size()) {
          EXPECT_EQ(made, 0u);
          EXPECT_FALSE(stepped);
          EXPECT_TRUE(ended);
          break;
        }
        ASSERT_EQ(made, 1u);
        ASSERT_TRUE(stepped);
        EXPECT_EQ(r.Ruleid, which) << model;
        EXPECT_EQ(r.Pos, at) << model;
        model.replace(at, c.Rules[which].Left.size(), c.Rules[which].Right);
        EXPECT_EQ(Dumpword(), model);
        over = c.Rules[which].Isterm;
        EXPECT_EQ(ended, over);
      }
    }
  }
}

// Rule sets with a never-matching left side of 70,000 bytes, run a step at
// a time and in runs of many: after each run the word and the last step's
// rule and position are those of a string model.
TEST_F(Interpreter, LongLeftSidesAgreeWithAStringModel) {
  std::mt19937 rng(70000);
  const std::string never(70000, 'Z');
  const std::vector<std::vector<Rulespec>> sets = {
      {{"ba", "ab", false}, {never, "", false}},
      {{"B1", "1B", false},
       {"A1", "1BA", false},
       {"A", "", false},
       {"1*", "*A", false},
       {"*1", "*", false},
       {"*", "", false},
       {"B", "1", false},
       {never, "", false}},
      {{never, "", false}, {"|0", "0||", false}, {"1", "0|", false}, {"0", "", false}},
      {{"aab", "b", false}, {"b", "aaa", false}, {never + "b", "", true}, {"", "q", true}},
  };
  const std::string words[] = {"bbbaababbbabaabbabab", "111*1111", "1101", "b"};
  // With the automaton built at once, and as the interpreter chooses (the
  // plain scan, on these short words).
  for (const uint64_t cheap : {~uint64_t{0}, word::Stepsearchdefaults.Cheapbuild}) {
    word::Stepsearch.Cheapbuild = cheap;
    for (size_t k = 0; k < sets.size(); ++k) {
      testutil::Resetall();
      Setblocksize(16);
      Loadword(words[k]);
      Makerules(sets[k]);
      word::Beginsteps();
      std::string model = words[k];
      bool over = false;
      uint64_t total = 0;
      while (!over && total < 100000) {
        const uint64_t want = rng() % 3 == 0 ? 1 : 1 + rng() % 50;
        // The rule and the position of the next step in the model.
        size_t which = 0, at = std::string::npos;
        const std::vector<Rulespec>& set = sets[k];
        while (which < set.size() && (at = model.find(set[which].Left)) == std::string::npos) {
          ++which;
        }
        const uint64_t steps = Modelsteps(model, sets[k], want, over);
        bool ended = false;
        ASSERT_EQ(word::Makesteps(want, ended), steps) << k;
        ASSERT_EQ(ended, over) << k;
        ASSERT_EQ(Dumpword(), model) << k << " after " << total + steps;
        total += steps;
        word::Stepreport rep;
        if (want == 1 && steps == 1) {
          ASSERT_TRUE(word::Laststep(rep));
          EXPECT_EQ(rep.Ruleid, which) << k << " after " << total;
          EXPECT_EQ(rep.Pos, at) << k << " after " << total;
        }
      }
      EXPECT_TRUE(over) << k;
    }
  }
}

// A program that runs many words and rule files in one process ends the
// steps and resets the word store and the rule list between two runs, and
// each run gives what a run of its own would. The runs alternate between
// the direct scan (a short word, costly automaton) and the step loop.
TEST_F(Interpreter, ManyRunsInOneProcessThroughTheResets) {
  testutil::Tempdir dir;
  std::string manysides;
  for (int i = 0; i < 300; ++i)
    manysides += "(\"" + std::string(200, 'a') + std::to_string(i) + "\" => \"\")\n";
  manysides += "(\"ab\" => \"ba\")\n";
  const struct {
    std::string Word;
    std::string Rules;
    std::string Result;
  } runs[] = {
      {"111*11",
       "(\"B1\" => \"1B\") (\"A1\" => \"1BA\") (\"A\" => \"\") (\"1*\" => \"*A\")"
       " (\"*1\" => \"*\") (\"*\" => \"\") (\"B\" => \"1\")",
       "111111"},
      {"abab", manysides, "bbaa"},
      {std::string(5000, 'x') + "ab", "(\"xa\" => \"ax\") (\"ab\" => \"c\")",
       std::string("a") + std::string(5000, 'x') + "b"},
      {"abab", manysides, "bbaa"},
  };
  // The names live as long as the settings that point at them.
  const std::string in = dir.File("in"), rules = dir.File("rules"), out = dir.File("out");
  for (size_t k = 0; k < std::size(runs); ++k) {
    SCOPED_TRACE(k);
    testutil::Writefile(in, runs[k].Word);
    testutil::Writefile(rules, runs[k].Rules);
    testutil::Writefile(out, "");
    driver::Settings.Inputfilename = {in.c_str(), in.size()};
    driver::Settings.Rulefilename = {rules.c_str(), rules.size()};
    driver::Settings.Outputfilename = {out.c_str(), out.size()};
    word::Readinputfile();
    rules::Readrulefile();
    word::Interpret();
    word::Writeoutputfile();
    EXPECT_EQ(testutil::Readfile(out), runs[k].Result);
    word::Endsteps();
    word::Resetwordstore();
    rules::Resetrulelist();
    EXPECT_EQ(rules::Fstruleptr, nullptr);
    EXPECT_EQ(word::Fstchlstelmptr, 0u);
  }
}

}  // namespace
