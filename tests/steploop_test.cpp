#include "word/steploop.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "checkedstep.h"
#include "word/automaton.h"
#include "word/matchsearch.h"
#include "word/searchsettings.h"
#include "word/walkmemory.h"
#include "word/word_testing.h"
#include "wordfixture.h"

namespace {

using testutil::Rulespec;
using testutil::Wordtest;

class Steploop : public Wordtest {
 protected:
  void TearDown() override {
    word::Endsteploop();
    Wordtest::TearDown();
  }

  // A fresh word and rule list, and the loop begun on them.
  void Startloop(const std::string& w, const std::vector<Rulespec>& rs, uint32_t bs) {
    testutil::Resetall();
    Setblocksize(bs);
    Loadword(w);
    Makerules(rs);
    word::Beginsteploop();
  }

  // Runs both searches side by side for up to maxsteps steps; returns the
  // number of steps made, or -1 after a difference.
  int Compare(const std::string& w, const std::vector<Rulespec>& rs, uint32_t bs, int maxsteps,
              size_t maxlen) {
    Startloop(w, rs, bs);
    for (int step = 0; step < maxsteps; ++step) {
      const testutil::Stepcheck c = testutil::Checkedstep(step % 3 == 1);
      if (c == testutil::Stepcheck::Differs || !word::Checksteploop()) {
        ADD_FAILURE() << "step " << step << " word " << testutil::Escape(Dumpword());
        return -1;
      }
      if (c == testutil::Stepcheck::Nothing) return step;
      if (c == testutil::Stepcheck::Terminated || Dumpword().size() > maxlen) return step + 1;
    }
    return maxsteps;
  }
};

struct Smallcase {
  std::string Word;
  std::vector<Rulespec> Rules;
};

const Smallcase Smallcases[] = {
    {"bbbababaabab", {{"ba", "ab", false}}},
    {"aaab", {{"aab", "X", true}}},
    {"abcabc", {{"bc", "", false}}},
    {"0000000A0000000",
     {{"A0", "1B", false},
      {"A1", "1H", true},
      {"B0", "0C", false},
      {"B1", "1B", false},
      {"0C0", "C01", false},
      {"1C0", "C11", false},
      {"0C1", "A01", false},
      {"1C1", "A11", false}}},
    {"111*1111", testutil::Unarymultiplication()},
    {"xyz", {{"q", "r", false}, {"", "ab", true}}},
    {"aaaa", {{"", "x", true}}},
    {"ab", {{"ab", "", false}, {"", "", true}}},
    {"abc", {}},
    // The rewrite writes the x of an occurrence that starts on its last
    // byte; two bytes on, the state reaches back just that far, so the
    // walk must not take itself to be past the rewritten text. (The long
    // rule makes the walk look for that point at all.)
    {"zA" + std::string(20, 'y'),
     {{"x" + std::string(10, 'y'), "!", true},
      {"Q" + std::string(70, 'z'), "", false},
      {"zA", "zx", false}}},
    // After the first step, rule 0 is rewritten inside the walk at 0 and
    // then at 2, where its new a begins accc: the walk has to know that
    // this occurrence can end one byte past the text it took as changed.
    {"Zbccc", {{"ab", "ba", false}, {"accc", "X", true}, {"Z", "aba", false}}},
    // The rule with the empty left side is the answer without a look at
    // the word while the word is shorter than the rules before it; then,
    // once it is as long, the walk reads it again.
    {"xyz", {{"cccccccc", "done", true}, {"yz", "zy", false}, {"", "c", false}}},
    // Rules with left sides longer than the word are not looked for while
    // it is shorter: an x that moves left past the a's, and a word that
    // grows until a long rule fits, which shrinks it back below again.
    {std::string(30, 'a') + "x", {{std::string(40, 'a'), "!", true}, {"ax", "xa", false}}},
    {"c",
     {{std::string(12, 'a'), "b", false},
      {"bb", "", false},
      {std::string(9, 'a') + "ba", "z", true},
      {"c", "ca", false}}},
};

// Step by step, each step against the direct scan.
TEST_F(Steploop, Examples) {
  for (const Smallcase& c : Smallcases) {
    EXPECT_GE(Compare(c.Word, c.Rules, 16, 100000, 100000), 0) << testutil::Escape(c.Word);
  }
}

// In one run of many steps, which takes the paths of rule 0 rewritten
// inside the walk, against a string model.
TEST_F(Steploop, ExamplesInOneRun) {
  for (const Smallcase& c : Smallcases) {
    Startloop(c.Word, c.Rules, 16);
    std::string model = c.Word;
    bool over = false;
    const uint64_t steps = Modelsteps(model, c.Rules, 100000, over);
    bool ended = false;
    EXPECT_EQ(word::Runsteploop(100000, ended), steps) << testutil::Escape(c.Word);
    EXPECT_EQ(ended, over) << testutil::Escape(c.Word);
    EXPECT_EQ(Dumpword(), model) << testutil::Escape(c.Word);
    EXPECT_TRUE(word::Checksteploop()) << testutil::Escape(c.Word);
    word::Endsteploop();
  }
}

// A run of no steps changes nothing, also in the middle of a run.
TEST_F(Steploop, NoStepsAskedNoneMade) {
  Startloop("bba", {{"ba", "ab", false}}, 16);
  bool ended = true;
  EXPECT_EQ(word::Runsteploop(0, ended), 0u);
  EXPECT_FALSE(ended);
  EXPECT_EQ(word::Runsteploop(1, ended), 1u);
  EXPECT_EQ(word::Runsteploop(0, ended), 0u);
  EXPECT_EQ(Dumpword(), "bab");
  EXPECT_EQ(word::Runsteploop(5, ended), 1u);
  EXPECT_TRUE(ended);
  EXPECT_EQ(Dumpword(), "abb");
}

// Many random rule sets, words and block sizes: after every step both
// searches name the same rule, node and predecessor.
TEST_F(Steploop, AgreesWithTheDirectScan) {
  std::mt19937 rng(7);
  const std::string full("abc\0\xff", 5);
  int steps = 0;
  for (int round = 0; round < 3000; ++round) {
    size_t letters = 2 + rng() % 3;
    auto randstr = [&](size_t maxlen) {
      std::string s;
      size_t n = rng() % (maxlen + 1);
      for (size_t i = 0; i < n; ++i) s += full[rng() % letters];
      return s;
    };
    std::vector<Rulespec> rs;
    size_t nrules = rng() % 7;
    size_t maxleft = 1 + rng() % (round % 5 == 0 ? 9 : 4);
    for (size_t i = 0; i < nrules; ++i) {
      std::string left = randstr(maxleft);
      if (left.empty() && rng() % 3 != 0) left = randstr(maxleft) + "a";
      rs.push_back({left, randstr(5), rng() % 6 == 0});
    }
    std::string w = randstr(round % 10 == 0 ? 400 : 60);
    if (w.empty()) w = "a";
    uint32_t bs = std::vector<uint32_t>{16, 17, 31, 1024}[rng() % 4];
    Varysearch(round);
    int n = Compare(w, rs, bs, 400, 3000);
    ASSERT_GE(n, 0) << "round " << round;
    steps += n;
  }
  EXPECT_GT(steps, 100000);  // the rounds did make many steps
}

// Rule sets the small alphabets above never make: many bytes (so that a
// state has many edges), left sides longer than the walk looks back before
// it checks whether its state still reaches into rewritten text, and long
// left sides that share their beginnings with the word and with each
// other.
TEST_F(Steploop, LargeAlphabetsAndLongSides) {
  std::mt19937 rng(17);
  int steps = 0;
  for (int round = 0; round < 200; ++round) {
    std::string alphabet;
    for (int c = 0; c < 40; ++c) alphabet += static_cast<char>(round % 2 ? 200 + c : 'A' + c);
    const size_t letters = round % 3 == 0 ? 40 : 3 + rng() % 6;
    auto randstr = [&](size_t maxlen) {
      std::string str;
      for (size_t i = 0, n = rng() % (maxlen + 1); i < n; ++i) str += alphabet[rng() % letters];
      return str;
    };
    // A long run of the first letter, then another: it occurs in the word
    // wherever the run is long enough.
    auto longside = [&] {
      return std::string(60 + rng() % 90, alphabet[0]) + alphabet[1 + rng() % (letters - 1)];
    };
    std::vector<Rulespec> rs;
    for (size_t i = 0, n = 1 + rng() % 12; i < n; ++i) {
      std::string left = rng() % 4 == 0 ? longside() : randstr(3);
      if (left.empty()) left = alphabet.substr(0, 1);
      // Rewrites of the same length move letters about; others grow or
      // shrink the word.
      std::string right = rng() % 2 ? std::string(left.rbegin(), left.rend()) : randstr(4);
      rs.push_back({left, right, rng() % 10 == 0});
    }
    std::string w;
    for (size_t i = 0, n = 20 + rng() % 150; i < n; ++i) {
      w += rng() % 4 == 0 ? std::string(rng() % 120, alphabet[0]) : randstr(2);
    }
    if (w.empty()) w = alphabet.substr(0, 1);
    Varysearch(static_cast<uint32_t>(round));
    int n = Compare(w, rs, std::vector<uint32_t>{16, 64, 1024}[rng() % 3], 300, 6000);
    ASSERT_GE(n, 0) << "round " << round;
    steps += n;
  }
  EXPECT_GT(steps, 10000);
}

// Ring sizes, checkpoint caps and column layouts for the long tests: a
// small ring loses entries, a low cap thins the checkpoints out.
const word::Stepsearchsettings Longsettings[] = {{8, 16384, false, 0, 0},
                                                 {64, 4, true, 0, 0},
                                                 {1024, 16384, false, 0, 0},
                                                 {16, 16384, true, 3, 0}};

// Words much longer than the ring: the walk has to go back to checkpoints
// for what the ring has lost.
TEST_F(Steploop, WordsLongerThanTheRing) {
  std::mt19937 rng(11);
  for (const word::Stepsearchsettings& st : Longsettings) {
    word::Stepsearch = st;
    const uint64_t ring = st.Ringsize;
    std::string w;
    for (int i = 0; i < 700; ++i) w += "ab"[rng() % 2];
    EXPECT_GE(Compare(w, {{"ba", "ab", false}}, 64, 1000000, 100000), 20000) << ring;
    std::string t = "<a" + std::string(400, '0') + "21>";
    std::vector<Rulespec> tm = {
        {"a0", "0a", false},   {"a1", "1a", false},   {"a2", "2a", false},   {"0a>", "b0>", false},
        {"1a>", "b1>", false}, {"2a>", "b2>", false}, {"0b1", "c00", false}, {"0b2", "c01", false},
        {"1b0", "b12", false}, {"2b0", "b22", false}, {"0b0", "b02", false}, {"<b0", "h<0", true},
        {"1b1", "c10", false}, {"2b1", "c20", false}, {"1b2", "c11", false}, {"2b2", "c21", false},
        {"0c", "c0", false},   {"1c", "c1", false},   {"2c", "c2", false},   {"<c", "<a", false}};
    EXPECT_GE(Compare(t, tm, 16, 1000000, 100000), 5000) << ring;
  }
}

// The same long words in runs of many steps, which take the loop's own
// paths (rule 0 rewritten in a loop of its own, with the checkpoints it
// makes and the backing up to them), against a string model after each run.
TEST_F(Steploop, LongRunsAgreeWithAStringModel) {
  std::mt19937 rng(13);
  const std::vector<Rulespec> sort = {{"ba", "ab", false}};
  for (const word::Stepsearchsettings& st : Longsettings) {
    word::Stepsearch = st;
    const uint64_t ring = st.Ringsize;
    std::string w;
    for (int i = 0; i < 700; ++i) w += "ab"[rng() % 2];
    struct Case {
      std::string Word;
      const std::vector<Rulespec> Rules;
    } cases[] = {
        {w, sort},
        {std::string(60, '1') + "*" + std::string(60, '1'), testutil::Unarymultiplication()}};
    for (const Case& c : cases) {
      Startloop(c.Word, c.Rules, 64);
      std::string model = c.Word;
      bool over = false;
      uint64_t total = 0;
      while (!over) {
        const uint64_t want = 1 + rng() % 3000;
        const uint64_t steps = Modelsteps(model, c.Rules, want, over);
        bool ended = false;
        ASSERT_EQ(word::Runsteploop(want, ended), steps) << ring;
        ASSERT_EQ(ended, over) << ring;
        ASSERT_EQ(Dumpword(), model) << ring << " after " << total + steps << " steps";
        ASSERT_TRUE(word::Checksteploop()) << ring << " after " << total + steps;
        total += steps;
      }
      EXPECT_GT(total, 3000u);
    }
  }
}

// Answers that jump back and forth over a long word: rules share a long
// prefix of a's and the lowest one that occurs lies anywhere, so the walk
// leaves behind it stretches it has read, keeps them through rewrites of
// every length before them, and jumps over those that hold no record. In
// odd rounds each rewrite leaves an x that rule 0 walks on through the a's
// behind it, in the loop of rule 0's own steps, up to stretches kept.
TEST_F(Steploop, AnswersThatJumpAbout) {
  std::mt19937 rng(17);
  for (const word::Stepsearchsettings& st : Longsettings) {
    word::Stepsearch = st;
    const uint64_t ring = st.Ringsize;
    for (int round = 0; round < 6; ++round) {
      const bool marker = round % 2 == 1;
      const size_t len = 1 + rng() % 12;
      std::vector<std::string> tails;
      for (char c : std::string("BCDE")) {
        for (char d : std::string("bcde")) tails.push_back({c, d});
      }
      // No right side has a capital, so each step takes one away.
      std::vector<Rulespec> rs;
      if (marker) rs.push_back({"xa", "ax", false});
      for (const std::string& t : tails) {
        rs.push_back(
            {std::string(len, 'a') + t, std::string(rng() % (2 * len + 2), 'a') + "x", false});
      }
      std::string w;
      for (int i = 0; i < 150; ++i) {
        w += std::string(len + rng() % 4, 'a') + (rng() % 5 ? tails[rng() % tails.size()] : "zz");
        if (!marker || rng() % 2) w += '-';
      }
      ASSERT_GT(Compare(w, rs, 16, 1000000, 100000), 50) << ring << " " << len;
      Startloop(w, rs, 64);
      std::string model = w;
      bool over = false, ended = false;
      const uint64_t steps = Modelsteps(model, rs, 1000000, over);
      ASSERT_EQ(word::Runsteploop(1000000, ended), steps) << ring << " " << len;
      EXPECT_EQ(Dumpword(), model) << ring << " " << len;
      EXPECT_TRUE(word::Checksteploop()) << ring << " " << len;
    }
  }
}

// The automaton of a small rule set, state by state: "ab" ends at a state
// that also takes the edge on c of its failure state, "b", and reports
// rule 0 rather than rule 2 ("b"), which ends there too; every state goes
// to the state of "\n" on a line feed. Dense states come first, in the
// order in which the rules reach them; sparse ones follow breadth first:
// with two dense states, the start and the state of "\n" come first.
TEST_F(Steploop, AutomatonOfASmallRuleSet) {
  const std::string alldense =
      "0 rep=- depth=0: #10>5 a>1 b>3\n"
      "1 rep=- depth=1: #10>5 a>1 b>2\n"
      "2 rep=0/2 depth=2: #10>5 a>1 b>3 c>4\n"
      "3 rep=2/1 depth=1: #10>5 a>1 b>3 c>4\n"
      "4 rep=1/2 depth=2: #10>5 a>1 b>3\n"
      "5 rep=3/1 depth=1: #10>5 a>1 b>3\n";
  const struct {
    word::Stepsearchsettings Settings;
    std::string Dump;
  } layouts[] = {
      {{1024, 16384, false, 0, 0}, alldense},
      {{1024, 16384, true, 0, 0}, alldense},
      {{1024, 16384, true, 2, 0},
       "0 rep=- depth=0: #10>1 a>2 b>3\n"
       "1 rep=3/1 depth=1: #10>1 a>2 b>3\n"
       "2 rep=- depth=1: #10>1 a>2 b>4\n"
       "3 rep=2/1 depth=1: #10>1 a>2 b>3 c>5\n"
       "4 rep=0/2 depth=2: #10>1 a>2 b>3 c>5\n"
       "5 rep=1/2 depth=2: #10>1 a>2 b>3\n"},
  };
  for (const auto& layout : layouts) {
    word::Stepsearch = layout.Settings;
    Startloop("x",
              {{"ab", "X", false},
               {"bc", "Y", false},
               {"b", "Z", false},
               {"\n", "", false},
               {"", "", true}},
              16);
    EXPECT_EQ(word::Dumpautomaton(), layout.Dump)
        << "classes " << layout.Settings.Isclasscolumns << " dense states "
        << layout.Settings.Densestates;
    word::Endsteploop();
  }
}

// With few dense states, the sparse ones are made as the walk reaches
// them. Words read in turn, each from the start, make them in different
// orders; at every byte the state must report what the left sides say:
// the lowest rule ending there, its length, and the longest prefix of a
// side that ends there.
// Reads text with the automaton from the start and checks that at every
// byte the state reports what the left sides say: the lowest rule ending
// there, its length, and the longest prefix of a side that ends there.
testing::AssertionResult Walksasthesidessay(const std::vector<Rulespec>& rs,
                                            const std::string& text) {
  uint32_t row = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    row = word::Nextanystate(row, static_cast<uint8_t>(text[i]));
    uint32_t rep = word::None, len = 0, depth = 0;
    for (uint32_t id = 0; id < rs.size(); ++id) {
      const std::string& l = rs[id].Left;
      if (rep == word::None && l.size() <= i + 1 &&
          text.compare(i + 1 - l.size(), l.size(), l) == 0) {
        rep = id;
        len = static_cast<uint32_t>(l.size());
      }
      for (size_t k = depth + 1; k <= l.size() && k <= i + 1; ++k) {
        if (text.compare(i + 1 - k, k, l, 0, k) == 0) depth = static_cast<uint32_t>(k);
      }
    }
    const uint32_t* r = word::Table + row;
    if (r[word::Rowreport] != rep || (rep != word::None && r[word::Rowleftlen] != len) ||
        r[word::Rowdepth] != depth) {
      return testing::AssertionFailure()
             << testutil::Escape(text) << " at " << i << ": reports " << r[word::Rowreport] << "/"
             << r[word::Rowleftlen] << " depth " << r[word::Rowdepth] << ", the sides say " << rep
             << "/" << len << " depth " << depth;
    }
  }
  return testing::AssertionSuccess();
}

// With few dense states, the sparse ones are made as the walk reaches
// them; words read in turn, each from the start, make them in different
// orders.
TEST_F(Steploop, StatesMadeInAnyOrderReportWhatTheSidesSay) {
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    std::vector<Rulespec> rs;
    const int n = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      std::string left(1 + rng() % 5, 'a');
      for (char& ch : left) ch = static_cast<char>('a' + rng() % 3);
      rs.push_back({left, "", false});
    }
    word::Stepsearch = {1024, 16384, round % 2 == 0, 1 + rng() % 3, 0};
    Startloop("x", rs, 16);
    for (int w = 0; w < 8; ++w) {
      std::string text(1 + rng() % 30, 'a');
      for (char& ch : text) ch = static_cast<char>('a' + rng() % 4);
      ASSERT_TRUE(Walksasthesidessay(rs, text)) << "round " << round;
    }
    word::Endsteploop();
  }
}

// Thousands of rules are sorted by their first eight bytes before the
// rest: sides with zero bytes, sides that begin others, equal sides and
// sides alike in their first eight bytes must still come in byte order and
// then by rule number.
TEST_F(Steploop, ManySidesSortedAsFewAre) {
  std::mt19937 rng(9);
  std::vector<Rulespec> rs;
  for (int i = 0; i < 6000; ++i) {
    std::string left(1 + rng() % 12, 'a');
    for (char& ch : left) ch = rng() % 3 == 0 ? '\0' : 'a';
    if (rng() % 4 == 0) left = std::string(8, 'a') + left;
    rs.push_back({left, "", false});
  }
  for (const uint32_t dense : {0u, 5u}) {
    word::Stepsearch = {1024, 16384, false, dense, 0};
    Startloop("x", rs, 16);
    for (int w = 0; w < 20; ++w) {
      std::string text(1 + rng() % 40, 'a');
      for (char& ch : text) ch = "a\0b"[rng() % 3];
      ASSERT_TRUE(Walksasthesidessay(rs, text)) << "dense states " << dense;
    }
    word::Endsteploop();
  }
}

// The walk reaches "abcd" first: its failure state "bcd" is not made yet,
// nor is that one's, "cd"; "d" is, as a child of the start. All three are
// made on the way, and the automaton is the same whichever order the
// states were made in, or when the dump makes them all.
TEST_F(Steploop, WalkMakesTheFailureChainItNeeds) {
  const std::vector<Rulespec> rs = {{"abcd", "", false},
                                    {"bcd", "", false},
                                    {"cd", "", false},
                                    {"d", "", false},
                                    {"bx", "", false}};
  const struct {
    const char* Words[3];
  } orders[] = {{{"abcd", "", ""}}, {{"d", "cd", "bcd"}}, {{"bx", "abcd", "bcd"}}, {{"", "", ""}}};
  std::string first;
  for (const auto& order : orders) {
    word::Stepsearch = {1024, 16384, true, 1, 0};
    Startloop("x", rs, 16);
    for (const char* w : order.Words) {
      uint32_t row = 0;
      for (const char* p = w; *p != 0; ++p) row = word::Nextanystate(row, static_cast<uint8_t>(*p));
      if (std::string(w) == "abcd") {
        EXPECT_EQ(word::Table[row + word::Rowreport], 0u);
        EXPECT_EQ(word::Table[row + word::Rowdepth], 4u);
        // The state went on to by "x" from "abcd" is not "bx"'s: its
        // failure chain has no "b" at the end.
        EXPECT_EQ(word::Table[word::Nextanystate(row, 'x') + word::Rowreport], word::None);
      }
    }
    const std::string dump = word::Dumpautomaton();
    if (first.empty()) first = dump;
    EXPECT_EQ(dump, first) << order.Words[0] << " " << order.Words[1] << " " << order.Words[2];
    word::Endsteploop();
  }
  EXPECT_EQ(first,
            "0 rep=- depth=0: a>1 b>2 c>3 d>4\n"
            "1 rep=- depth=1: a>1 b>5 c>3 d>4\n"
            "2 rep=- depth=1: a>1 b>2 c>6 d>4 x>7\n"
            "3 rep=- depth=1: a>1 b>2 c>3 d>8\n"
            "4 rep=3/1 depth=1: a>1 b>2 c>3 d>4\n"
            "5 rep=- depth=2: a>1 b>2 c>9 d>4 x>7\n"
            "6 rep=- depth=2: a>1 b>2 c>3 d>10\n"
            "7 rep=4/2 depth=2: a>1 b>2 c>3 d>4\n"
            "8 rep=2/2 depth=2: a>1 b>2 c>3 d>4\n"
            "9 rep=- depth=3: a>1 b>2 c>3 d>11\n"
            "10 rep=1/3 depth=3: a>1 b>2 c>3 d>4\n"
            "11 rep=0/4 depth=4: a>1 b>2 c>3 d>4\n");
}

// The consistency check fails on each kind of damage to what the loop
// keeps, and passes again once it is undone.
TEST_F(Steploop, CheckFindsDamage) {
  word::Stepsearch = {8, 16384, false, 0, 0};
  Startloop("abcabcbacbabcbbcaab", {{"cb", "bc", false}, {"ca", "ac", false}, {"ab", "ab", true}},
            16);
  bool ended = false;
  ASSERT_EQ(word::Runsteploop(4, ended), 4u);
  ASSERT_TRUE(word::Checksteploop());
  ASSERT_GT(word::W.Reccnt, 0u);
  ASSERT_GT(word::Ckcnt, 1u);
  // The bound on the reports after the last record that some report meets.
  uint32_t* const postmin = word::W.Postmin < word::Postprior ? &word::W.Postmin : &word::Postprior;
  ASSERT_LT(*postmin, word::None);
  uint64_t bounded = 0;  // a checkpoint that bounds a report
  while (bounded + 1 < word::Ckcnt && word::Checkpoints[bounded].Low == word::None) ++bounded;
  ASSERT_LT(bounded + 1, word::Ckcnt);
  uint64_t ringentry = 0;  // one below the walk
  while (word::Ring[ringentry].Pos >= word::W.Pos) ++ringentry;
  struct Damage {
    const char* What;
    uint32_t* Field;
    uint32_t Value;
  } damages[] = {
      {"the walk's state", &word::W.Row, word::W.Row + 1},
      {"the last record's id", &word::W.Lastid, word::W.Lastid + 1},
      {"a record's node before", &word::Records[0].Predptr, word::Records[0].Predptr + 1},
      {"a record's state", &word::Records[0].Row, word::Records[0].Row + 1},
      {"the bound on the reports after the last record", postmin, word::None - 1},
      {"the bound of the segment on top", &word::Segs[word::W.Segcnt - 1].Bound, word::None - 1},
      {"a checkpoint's node", &word::Checkpoints[1].Node, word::Checkpoints[1].Node + 1},
      {"the bound on the reports from a checkpoint on", &word::Checkpoints[bounded].Low,
       word::None},
      {"a ring entry's node", &word::Ring[ringentry].Node, word::Ring[ringentry].Node + 1},
  };
  for (const Damage& d : damages) {
    const uint32_t kept = *d.Field;
    *d.Field = d.Value;
    EXPECT_FALSE(word::Checksteploop()) << d.What;
    *d.Field = kept;
    EXPECT_TRUE(word::Checksteploop()) << d.What;
  }
}

}  // namespace
