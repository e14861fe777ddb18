#include "word/matchsearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "rules/rulelist.h"
#include "word/rewrite.h"
#include "word/wordstore.h"
#include "wordfixture.h"

namespace {

using testutil::Rulespec;
using testutil::Wordtest;

// How the nodes of a word lie in the node range.
enum class Layout { Ascending, Runs, Shuffled, Descending };

class Matchsearch : public Wordtest {
 protected:
  // Builds w as the word on nodes taken from the free-node list, laid out
  // as given; returns the node of each position.
  std::vector<word::Chlstref> Buildword(const std::string& w, Layout layout, std::mt19937& rng) {
    std::vector<word::Chlstref> nodes;
    for (size_t i = 0; i < w.size(); ++i) nodes.push_back(word::Getempchlstelm());
    std::sort(nodes.begin(), nodes.end());
    if (layout == Layout::Descending) std::reverse(nodes.begin(), nodes.end());
    if (layout == Layout::Shuffled) std::shuffle(nodes.begin(), nodes.end(), rng);
    if (layout == Layout::Runs) {
      // Ascending runs of 1 to 40 nodes, in a shuffled order.
      std::vector<std::vector<word::Chlstref>> runs;
      for (size_t i = 0; i < nodes.size();) {
        size_t n = std::min<size_t>(1 + rng() % 40, nodes.size() - i);
        runs.emplace_back(nodes.begin() + static_cast<long>(i),
                          nodes.begin() + static_cast<long>(i + n));
        i += n;
      }
      std::shuffle(runs.begin(), runs.end(), rng);
      nodes.clear();
      for (const auto& r : runs) nodes.insert(nodes.end(), r.begin(), r.end());
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
      word::Nodebase[nodes[i]].Ch = static_cast<uint8_t>(w[i]);
      word::Nodebase[nodes[i]].Nextptr = i + 1 < nodes.size() ? nodes[i + 1] : 0;
    }
    word::Fstchlstelmptr = nodes.empty() ? 0 : nodes[0];
    return nodes;
  }

  // The model of a step on a string: the first rule whose left side
  // occurs, and where; rs.size() when none.
  static size_t Modelstep(const std::string& w, const std::vector<Rulespec>& rs, size_t& at) {
    for (size_t i = 0; i < rs.size(); ++i) {
      at = w.find(rs[i].Left);
      if (at != std::string::npos) return i;
    }
    return rs.size();
  }

  static const rules::Rule* Rulenum(size_t i) {
    const rules::Rule* r = rules::Fstruleptr;
    while (i-- > 0 && r != nullptr) r = r->Nextptr;
    return r;
  }

  // Position of node n in the word, counted from the head.
  static size_t Positionof(word::Chlstref n) {
    size_t pos = 0;
    for (word::Chlstref p = word::Fstchlstelmptr; p != n && p != 0; p = word::Nodebase[p].Nextptr) {
      ++pos;
    }
    return pos;
  }
};

// Words of up to 260,000 bytes on nodes laid out in every way, rule lists over
// two to all 256 byte values, left sides from empty to longer than the
// word: both searches name the rule, the node and the node before it of the
// first leftmost occurrence.
TEST_F(Matchsearch, AgreesWithAStringModel) {
  std::mt19937 rng(1617);
  for (int round = 0; round < 600; ++round) {
    testutil::Resetall();
    Setblocksize(std::vector<uint32_t>{16, 17, 64, 1000}[rng() % 4]);
    const int letters = std::vector<int>{2, 3, 256}[rng() % 3];
    auto randstr = [&](size_t n) {
      std::string s;
      for (size_t i = 0; i < n; ++i) s += static_cast<char>(rng() % letters);
      return s;
    };
    // Now and then longer than the first room the copy gets (4096 bytes),
    // and than what the copy reads in one piece (65,536 bytes).
    const size_t len = round % 200 == 0  ? 200000 + rng() % 60000
                       : round % 25 == 0 ? 4000 + rng() % 30000
                       : round % 10 == 0 ? rng() % 3000
                                         : rng() % 200;
    std::string w = randstr(len);
    std::vector<Rulespec> rs;
    for (size_t i = rng() % 6; i > 0; --i) {
      size_t n = std::vector<size_t>{0, 1, 2, 3, 5, 9, 70}[rng() % 7];
      std::string left = randstr(n);
      // Now and then a piece of the word, so that long left sides occur,
      // and among them pieces at its very end.
      if (!w.empty() && rng() % 3 == 0) {
        size_t from = rng() % w.size();
        if (rng() % 4 == 0 && w.size() > n) from = w.size() - n;
        left = w.substr(from, n == 0 ? 1 : n);
      }
      rs.push_back({left, "", false});
    }
    const Layout layout = static_cast<Layout>(rng() % 4);
    std::vector<word::Chlstref> nodes = Buildword(w, layout, rng);
    Makerules(rs);
    size_t at = 0;
    const size_t want = Modelstep(w, rs, at);
    word::Matchpos m;
    const rules::Rule* got = word::Findstep(m);
    ASSERT_EQ(got, Rulenum(want)) << "round " << round;
    if (got != nullptr) {
      ASSERT_EQ(m.Matchptr, at < nodes.size() ? nodes[at] : 0u) << "round " << round;
      ASSERT_EQ(m.Predptr, at > 0 && got->Leftlen > 0 ? nodes[at - 1] : 0u) << "round " << round;
    }
    // Each rule on its own.
    size_t i = 0;
    for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr, ++i) {
      const size_t where = w.find(rs[i].Left);
      const bool applies = word::Gotmatchpos(r, m);
      ASSERT_EQ(applies, where != std::string::npos) << "round " << round << " rule " << i;
      if (applies) {
        ASSERT_EQ(m.Matchptr, where < nodes.size() ? nodes[where] : 0u) << "round " << round;
        ASSERT_EQ(m.Predptr, where > 0 && r->Leftlen > 0 ? nodes[where - 1] : 0u)
            << "round " << round;
      } else {
        ASSERT_EQ(m.Matchptr, 0u);
      }
    }
  }
}

// Cases at the edges of the copy and of the blocks the search tries.
TEST_F(Matchsearch, Edges) {
  struct Case {
    std::string Word;
    std::string Left;
    size_t At;  // npos: no occurrence
  } cases[] = {
      {"aaab", "aab", 1},                // overlapping candidates
      {"ab", "abc", std::string::npos},  // longer than the word
      {"abc", "abc", 0},                 // the whole word
      {"x", "x", 0},
      {std::string(63, 'a') + "b", "ab", 62},  // the last start of a block
      {std::string(64, 'a') + "b", "ab", 63},  // the first of the next
      {std::string(127, 'a') + "b", "aab", 125},
      {std::string("ab\0", 3), std::string("\0\0", 2), std::string::npos},  // zeros behind
      {std::string("a\0", 2), std::string("\0", 1), 1},
      {std::string(70, '\0'), std::string(3, '\0'), 0},
      {std::string(200, 'q') + "a" + std::string(100, 'q'), "a", 200},
      {"abcabd", "abd", 3},  // first, middle and last fit at 0
      {"xyzxyzxy", "zxy", 2},
  };
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    for (Layout layout : {Layout::Ascending, Layout::Shuffled}) {
      testutil::Resetall();
      Setblocksize(16);
      std::vector<word::Chlstref> nodes = Buildword(c.Word, layout, rng);
      Makerules({{c.Left, "", false}});
      word::Matchpos m;
      const rules::Rule* got = word::Findstep(m);
      if (c.At == std::string::npos) {
        EXPECT_EQ(got, nullptr) << testutil::Escape(c.Word) << " " << testutil::Escape(c.Left);
        continue;
      }
      ASSERT_EQ(got, rules::Fstruleptr) << testutil::Escape(c.Word);
      EXPECT_EQ(m.Matchptr, nodes[c.At]) << testutil::Escape(c.Word);
      EXPECT_EQ(m.Predptr, c.At > 0 ? nodes[c.At - 1] : 0u) << testutil::Escape(c.Word);
    }
  }
}

// The interpreter's loop on the direct scan: find, rewrite, and let the
// scan follow the rewrite in its copy. After every step the word, the rule
// and the position are those of a string model; now and then a search
// starts afresh (without following), which must find the same.
TEST_F(Matchsearch, FollowsRewritesLikeAStringModel) {
  std::mt19937 rng(1618);
  int steps = 0;
  for (int round = 0; round < 500; ++round) {
    testutil::Resetall();
    Setblocksize(std::vector<uint32_t>{16, 23, 256}[rng() % 3]);
    const std::string alphabet("ab\0\xff", 4);
    const size_t letters = 2 + rng() % 3;
    auto randstr = [&](size_t maxlen) {
      std::string s;
      for (size_t n = rng() % (maxlen + 1); n > 0; --n) s += alphabet[rng() % letters];
      return s;
    };
    std::vector<Rulespec> rs;
    for (size_t i = 1 + rng() % 5; i > 0; --i) {
      std::string left = randstr(round % 7 == 0 ? 40 : 4);
      if (left.empty() && rng() % 2 == 0) left = "a";
      rs.push_back({left, randstr(round % 5 == 0 ? 90 : 5), rng() % 8 == 0});
    }
    std::string model = randstr(round % 4 == 0 ? 2000 : 60);
    Buildword(model, static_cast<Layout>(rng() % 4), rng);
    Makerules(rs);
    for (int step = 0; step < 300 && model.size() < 20000; ++step) {
      size_t at = 0;
      const size_t want = Modelstep(model, rs, at);
      word::Matchpos m;
      const rules::Rule* got = word::Findstep(m);
      ASSERT_EQ(got, Rulenum(want)) << "round " << round << " step " << step;
      if (got == nullptr) break;
      ASSERT_EQ(Positionof(m.Matchptr), at) << "round " << round << " step " << step;
      if (at > 0 && got->Leftlen > 0) {
        ASSERT_EQ(word::Nodebase[m.Predptr].Nextptr, m.Matchptr);
      }
      word::Rewriteoccurrence(got, m);
      model.replace(at, rs[want].Left.size(), rs[want].Right);
      ++steps;
      if (got->Isterm) break;
      if (rng() % 10 != 0) word::Followrewrite();
      ASSERT_EQ(Dumpword(), model) << "round " << round << " step " << step;
    }
  }
  EXPECT_GT(steps, 20000);  // the rounds did make many steps
}

}  // namespace
