// The word index and the word hash against a plain string that gets the
// same rewrites, and the word copies that the loop guard replays with.
#include "trace/wordindex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rules/rulelist.h"
#include "trace/trace_testing.h"
#include "trace/wordcopy.h"
#include "trace/wordhash.h"
#include "word/interpreter.h"
#include "word/rewrite.h"
#include "word/steploop.h"
#include "word/word_testing.h"
#include "word/wordstore.h"
#include "wordfixture.h"

namespace {

class Wordindex : public testutil::Wordtest {
 protected:
  void TearDown() override {
    trace::Dropwordindex();
    Wordtest::TearDown();
  }

  static uint64_t Modelhash(const std::string& w) {
    uint64_t pow;
    return trace::Hashbytes(reinterpret_cast<const uint8_t*>(w.data()), w.size(), pow);
  }

  // The node at position pos, found by walking.
  static word::Chlstref Walkto(uint64_t pos) {
    word::Chlstref p = word::Fstchlstelmptr;
    for (uint64_t i = 0; i < pos; ++i) p = word::Nodebase[p].Nextptr;
    return p;
  }

  // Replaces the len bytes at pos of the word and of the model by right,
  // as a step of a rule whose left side is what stands there, and repairs
  // the index.
  void Rewrite(std::string& model, uint64_t pos, uint64_t len, const std::string& right) {
    const std::string left = model.substr(pos, len);
    rules::Rule r{};
    r.Leftlen = static_cast<uint32_t>(left.size());
    r.Rightlen = static_cast<uint32_t>(right.size());
    r.Leftptr = reinterpret_cast<const uint8_t*>(left.data());
    r.Rightptr = reinterpret_cast<const uint8_t*>(right.data());
    word::Matchpos m{pos < model.size() ? Walkto(pos) : 0, pos > 0 ? Walkto(pos - 1) : 0};
    word::Rewriteoccurrence(&r, m);
    model.replace(pos, len, right);
    trace::Repairwordindex(pos, &r);
  }

  // The index agrees with the word, the word with the model.
  void Expectmodel(const std::string& model, std::mt19937_64& rng, const std::string& what) {
    ASSERT_EQ(Dumpword(), model) << what;
    ASSERT_TRUE(trace::Wordindexconsistent()) << what;
    ASSERT_EQ(trace::Indexedlength(), model.size()) << what;
    ASSERT_EQ(trace::Indexedhash(), Modelhash(model)) << what;
    for (int k = 0; k < 4 && !model.empty(); ++k) {
      const uint64_t pos = rng() % model.size();
      ASSERT_EQ(trace::Nodeatpos(pos), Walkto(pos)) << what << " at " << pos;
    }
  }
};

std::string Randomtext(std::mt19937_64& rng, size_t n, int alphabet) {
  std::string s;
  for (size_t i = 0; i < n; ++i)
    s += static_cast<char>(alphabet == 256 ? rng() % 256 : 'a' + rng() % alphabet);
  return s;
}

TEST_F(Wordindex, HashOfPartsPutTogether) {
  trace::Hashbase = 1000003;
  const std::string a = "abc\x00\xff", b = "xyz\x01";
  uint64_t pa, pb, pab;
  const auto* pa8 = reinterpret_cast<const uint8_t*>(a.data());
  const auto* pb8 = reinterpret_cast<const uint8_t*>(b.data());
  const std::string ab = a + b;
  const uint64_t ha = trace::Hashbytes(pa8, a.size(), pa);
  const uint64_t hb = trace::Hashbytes(pb8, b.size(), pb);
  const uint64_t hab = trace::Hashbytes(reinterpret_cast<const uint8_t*>(ab.data()), ab.size(),
                                        pab);
  EXPECT_EQ(trace::Addmod(trace::Mulmod(ha, pb), hb), hab);
  EXPECT_EQ(trace::Mulmod(pa, pb), pab);
  // The empty word, a zero byte and two zero bytes all differ.
  uint64_t p;
  EXPECT_NE(trace::Hashbytes(pa8 + 3, 0, p), trace::Hashbytes(pa8 + 3, 1, p));
  const uint8_t zeros[2] = {0, 0};
  EXPECT_NE(trace::Hashbytes(zeros, 1, p), trace::Hashbytes(zeros, 2, p));
}

TEST_F(Wordindex, MulmodAgainstWideProducts) {
  // Products near the prime, checked with the 128-bit type where there is
  // one and against repeated addition otherwise.
  const uint64_t big = trace::Hashprime - 1;
  EXPECT_EQ(trace::Mulmod(big, big), 1u);  // (-1)(-1)
  EXPECT_EQ(trace::Mulmod(big, 2), trace::Hashprime - 2);
  EXPECT_EQ(trace::Mulmod(uint64_t{1} << 60, 2), 1u);  // 2^61 = 1
  EXPECT_EQ(trace::Mulmod(0, big), 0u);
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200; ++i) {
    const uint64_t a = rng() % trace::Hashprime, b = rng() % 1000;
    uint64_t sum = 0;
    for (uint64_t k = 0; k < b; ++k) sum = trace::Addmod(sum, a);
    EXPECT_EQ(trace::Mulmod(a, b), sum);
    EXPECT_EQ(trace::Mulmodparts(a, b), sum);
  }
  // The way without a 128-bit type gives the same products.
  for (int i = 0; i < 100000; ++i) {
    const uint64_t a = rng() % trace::Hashprime, b = rng() % trace::Hashprime;
    ASSERT_EQ(trace::Mulmodparts(a, b), trace::Mulmod(a, b)) << a << " " << b;
  }
  EXPECT_EQ(trace::Mulmodparts(big, big), 1u);
}

TEST_F(Wordindex, BuildsOverWordsOfEveryShortLength) {
  std::mt19937_64 rng(1);
  trace::Choosehashbase();
  for (size_t n : {0, 1, 31, 32, 63, 64, 127, 128, 129, 1000, 4097}) {
    testutil::Resetall();
    Setblocksize(16);
    const std::string w = Randomtext(rng, n, 256);
    trace::Replaceword(reinterpret_cast<const uint8_t*>(w.data()), w.size());
    trace::Buildwordindex();
    Expectmodel(w, rng, "length " + std::to_string(n));
    // Segments of 64 to 127 bytes from 64 bytes on.
    EXPECT_EQ(trace::Wordindexsegcnt(), n == 0 ? 0 : n < 128 ? 1 : n / 64) << n;
  }
}

TEST_F(Wordindex, RandomRewritesAgainstAString) {
  // Every kind of rewrite the interpreter makes, and insertions anywhere:
  // equal sides, shorter and longer right sides, sides longer than a
  // segment, at the head, at the end, down to the empty word and back.
  struct Mix {
    size_t Start;
    int Alphabet;
    uint64_t Maxleft, Maxright;
  } mixes[] = {{0, 2, 3, 3},          {40, 3, 5, 5},     {2000, 2, 2, 2},
               {3000, 256, 300, 300}, {500, 4, 200, 20}, {100, 4, 10, 150}};
  std::mt19937_64 rng(12345);
  for (const Mix& mix : mixes) {
    testutil::Resetall();
    Setblocksize(16);
    trace::Choosehashbase();
    std::string model = Randomtext(rng, mix.Start, mix.Alphabet);
    trace::Replaceword(reinterpret_cast<const uint8_t*>(model.data()), model.size());
    trace::Buildwordindex();
    for (int step = 0; step < 3000; ++step) {
      uint64_t len = model.empty() ? 0 : rng() % (mix.Maxleft + 1);
      if (len > model.size()) len = model.size();
      const uint64_t pos = rng() % (model.size() - len + 1);
      uint64_t rlen = rng() % (mix.Maxright + 1);
      if (step % 7 == 0) rlen = len;  // sides of one length
      if (model.size() > 8000) rlen = 0;
      Rewrite(model, pos, len, Randomtext(rng, rlen, mix.Alphabet));
      if (step % 50 == 0 || model.size() < 200) {
        Expectmodel(model, rng,
                    "step " + std::to_string(step) + " of mix " + std::to_string(mix.Start));
      } else {
        ASSERT_EQ(trace::Indexedhash(), Modelhash(model)) << step;
      }
    }
    Expectmodel(model, rng, "end of mix " + std::to_string(mix.Start));
  }
}

TEST_F(Wordindex, SwapsInsideAndAcrossSegments) {
  // The fast path of equal sides within a segment and the slow one across
  // a boundary, for every position of a two-byte swap in a word of three
  // segments.
  std::mt19937_64 rng(3);
  Setblocksize(64);
  trace::Choosehashbase();
  std::string model = Randomtext(rng, 200, 2);
  trace::Replaceword(reinterpret_cast<const uint8_t*>(model.data()), model.size());
  trace::Buildwordindex();
  for (uint64_t pos = 0; pos + 2 <= model.size(); ++pos) {
    Rewrite(model, pos, 2, std::string(1, model[pos + 1]) + model[pos]);
    Expectmodel(model, rng, "swap at " + std::to_string(pos));
  }
}

TEST_F(Wordindex, RepairsMakeOnlyTheSegmentsTheyTouch) {
  // In a long word, a rewrite anywhere makes a few segments, not a share of
  // the word's: what a step costs does not grow with the word.
  std::mt19937_64 rng(21);
  Setblocksize(4096);
  trace::Choosehashbase();
  std::string model = Randomtext(rng, 100000, 4);
  trace::Replaceword(reinterpret_cast<const uint8_t*>(model.data()), model.size());
  trace::Buildwordindex();
  uint64_t most = 0;
  for (int step = 0; step < 2000; ++step) {
    const uint64_t before = trace::Wordindexmadecnt();
    const uint64_t len = rng() % 4;
    const uint64_t pos = rng() % (model.size() - len);
    Rewrite(model, pos, len, Randomtext(rng, rng() % 4, 4));
    most = std::max(most, trace::Wordindexmadecnt() - before);
  }
  EXPECT_LE(most, 4u);
  Expectmodel(model, rng, "long word");
  // Sides of one length make none.
  const uint64_t before = trace::Wordindexmadecnt();
  for (uint64_t pos = 1000; pos < 1300; ++pos) Rewrite(model, pos, 2, "xy");
  EXPECT_EQ(trace::Wordindexmadecnt(), before);
  Expectmodel(model, rng, "swaps");
}

TEST_F(Wordindex, FollowsTheInterpreter) {
  // The step reports of the search repair the index exactly, for rule sets
  // of every kind of step.
  struct Case {
    std::string Word;
    std::vector<testutil::Rulespec> Rules;
  } cases[] = {
      {std::string(300, 'b') + std::string(300, 'a'), {{"ba", "ab", false}}},
      {"1111111111", {{"|0", "0||", false}, {"1", "0|", false}, {"0", "", false}}},
      {std::string(40, '1') + "*" + std::string(40, '1'),
       {{"B1", "1B", false},
        {"A1", "1BA", false},
        {"A", "", false},
        {"1*", "*A", false},
        {"*1", "*", false},
        {"*", "", false},
        {"B", "1", false}}},
      {"abc", {{"c", "", false}, {"b", "", false}, {"a", "", false}, {"", "xyz", true}}},
      {std::string(500, 'q'), {{"qqq", "", false}, {"", "Q", true}}},
  };
  for (const Case& c : cases) {
    testutil::Resetall();
    Setblocksize(16);
    Loadword(c.Word);
    Makerules(c.Rules);
    trace::Choosehashbase();
    trace::Buildwordindex();
    word::Beginsteps();
    std::mt19937_64 rng(1);
    bool ended = false;
    std::string model = c.Word;
    for (int step = 0; !ended && step < 100000; ++step) {
      if (word::Makesteps(1, ended) == 0) break;
      word::Stepreport r;
      ASSERT_TRUE(word::Laststep(r));
      trace::Repairwordindex(r.Pos, r.Rule);
      model = Dumpword();
      if (step % 97 == 0 || ended)
        Expectmodel(model, rng, c.Word + " step " + std::to_string(step));
    }
    Expectmodel(Dumpword(), rng, c.Word + " at the end");
    word::Endsteploop();
  }
}

TEST_F(Wordindex, WordCopies) {
  Setblocksize(16);
  const std::string a = "hello\x00world", b = std::string(100, 'x'), e;
  trace::Replaceword(reinterpret_cast<const uint8_t*>(a.data()), a.size());
  EXPECT_EQ(Dumpword(), a);
  EXPECT_TRUE(trace::Isword(reinterpret_cast<const uint8_t*>(a.data()), a.size()));
  EXPECT_FALSE(trace::Isword(reinterpret_cast<const uint8_t*>(a.data()), a.size() - 1));
  EXPECT_FALSE(trace::Isword(reinterpret_cast<const uint8_t*>(b.data()), a.size()));
  driver::Growarray<uint8_t> copy;
  trace::Copyword(copy, trace::Walkwordlength());
  EXPECT_EQ(trace::Walkwordlength(), a.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.Ptr), copy.Cnt), a);
  trace::Replaceword(reinterpret_cast<const uint8_t*>(b.data()), b.size());
  EXPECT_EQ(Dumpword(), b);
  EXPECT_EQ(Dumpfree().size() + b.size(), Blockcnt() * 16u);  // no node lost
  trace::Replaceword(nullptr, 0);
  EXPECT_EQ(Dumpword(), e);
  EXPECT_TRUE(trace::Isword(nullptr, 0));
  EXPECT_EQ(Dumpfree().size(), Blockcnt() * 16u);
  trace::Replaceword(copy.Ptr, copy.Cnt);
  EXPECT_EQ(Dumpword(), a);
  copy.Release();
}

}  // namespace
