// The loop guard against a model that keeps every word of the run: both
// ways find the first repeat, with hashes narrowed so that different words
// share them, and with the first repeat's last search made short.
#include "trace/loopguard.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "trace/startword.h"
#include "trace/trace_testing.h"
#include "trace/wordcopy.h"
#include "trace/wordhash.h"
#include "trace/wordindex.h"
#include "word/interpreter.h"
#include "word/steploop.h"
#include "wordfixture.h"

namespace {

using testutil::Rulespec;

// The words of a run, from the start word on, up to its end, its first
// repeat or steps steps.
struct Modelrun {
  std::vector<std::string> Words;
  bool Isend = false;   // no rule applied, or a terminating one did
  bool Isloop = false;  // Words.back() is Words[From]
  uint64_t From = 0;
};

class Loopguard : public testutil::Wordtest {
 protected:
  void TearDown() override {
    trace::Endloopguard();
    trace::Dropwordindex();
    trace::Loophashmask = ~uint64_t{0};
    trace::Loopfinespan = 65536;
    trace::Loopcopyroom = uint64_t{32} << 20;
    word::Endsteploop();
    Wordtest::TearDown();
  }

  static Modelrun Model(const std::string& start, const std::vector<Rulespec>& rs, uint64_t steps) {
    Modelrun m;
    std::map<std::string, uint64_t> seen;
    std::string w = start;
    m.Words.push_back(w);
    seen[w] = 0;
    bool over = false;
    while (m.Words.size() <= steps) {
      if (Modelsteps(w, rs, 1, over) == 0) {
        m.Isend = true;
        break;
      }
      m.Words.push_back(w);
      if (over) {
        m.Isend = true;
        break;
      }
      auto it = seen.find(w);
      if (it != seen.end()) {
        m.Isloop = true;
        m.From = it->second;
        break;
      }
      seen[w] = m.Words.size() - 1;
    }
    return m;
  }

  // The word after step s of the model's run, past its repeat too.
  static const std::string& Wordat(const Modelrun& m, uint64_t s) {
    const uint64_t last = m.Words.size() - 1;
    if (s <= last || !m.Isloop) return m.Words[s <= last ? s : last];
    return m.Words[m.From + (s - m.From) % (last - m.From)];
  }

  void Start(const std::string& w, const std::vector<Rulespec>& rs) {
    trace::Endloopguard();
    trace::Dropwordindex();
    word::Endsteploop();
    testutil::Resetall();
    Setblocksize(16);
    Loadword(w);
    Makerules(rs);
    trace::Choosehashbase();
    trace::Keepstartword(trace::Walkwordlength());
    word::Beginsteps();
  }

  // The run guard on the run agrees with the model up to a limit: it makes
  // no step past the limit, finds every loop whose first repeat comes by a
  // quarter of it, and names the first repeat exactly; returns whether it
  // found a loop.
  bool Expectguarded(const std::string& w, const std::vector<Rulespec>& rs, uint64_t limit,
                     const std::string& what) {
    const Modelrun m = Model(w, rs, limit);
    Start(w, rs);
    Forwardcnt = 0;
    Isforwardinorder = true;
    // The start word the guard's own copy, or the caller's.
    const trace::Guardoutcome o = trace::Runguarded(
        {limit, trace::Nobound, Countforward,
         limit % 2 ? reinterpret_cast<const uint8_t*>(w.data()) : nullptr, w.size(),
         trace::Nobound});
    const uint64_t modelto = m.Words.size() - 1;
    EXPECT_LE(Forwardcnt, limit) << what;
    EXPECT_TRUE(Isforwardinorder) << what;
    switch (o.End) {
      case trace::Guardend::Loop:
        EXPECT_TRUE(m.Isloop) << what;
        EXPECT_EQ(o.Loopfrom, m.From) << what;
        EXPECT_EQ(o.Steps, modelto) << what;
        break;
      case trace::Guardend::Ended:
        EXPECT_TRUE(m.Isend) << what;
        EXPECT_EQ(o.Steps, modelto) << what;
        break;
      case trace::Guardend::Limit:
        EXPECT_EQ(o.Steps, limit) << what;
        EXPECT_FALSE(m.Isend) << what;
        EXPECT_FALSE(m.Isloop && 4 * modelto <= limit) << what << ": a loop was missed";
        break;
      case trace::Guardend::Toolong: ADD_FAILURE() << what << ": no length limit was set"; break;
    }
    EXPECT_EQ(Dumpword(), Wordat(m, o.Steps)) << what;
    EXPECT_EQ(o.Length, Wordat(m, o.Steps).size()) << what;
    return o.End == trace::Guardend::Loop;
  }

  // The run's own steps, counted: the guard asks for them in order.
  static inline uint64_t Forwardcnt = 0;
  static inline bool Isforwardinorder = true;
  static uint64_t Countforward(uint64_t done, uint64_t n, bool& ended) {
    if (done != Forwardcnt) Isforwardinorder = false;
    const uint64_t made = word::Makesteps(n, ended);
    Forwardcnt += made;
    return made;
  }
};

// A marker sweeping right over n letters and back: a loop of 2n + 2 steps,
// from the start.
std::vector<Rulespec> Sweep() {
  return {{"Xa", "bX", false}, {"bY", "Ya", false}, {"X", "Y", false}, {"Y", "X", false}};
}

// Bars eaten one a step, then the letters a to z over and over.
std::vector<Rulespec> Eatthenturn() {
  std::vector<Rulespec> rs = {{"X|", "X", false}, {"X", "a", false}};
  for (char c = 'a'; c < 'z'; ++c) rs.push_back({std::string(1, c), std::string(1, c + 1), false});
  rs.push_back({"z", "a", false});
  return rs;
}

TEST_F(Loopguard, StoredWordHashIsTheIndexHash) {
  Setblocksize(16);
  for (const std::string& w :
       {std::string("a"), std::string("ab"), std::string("abc"), std::string("abcd"),
        std::string("abcde"), std::string(1000, 'q'), std::string("\x00\xff\x01", 3)}) {
    testutil::Resetall();
    Setblocksize(16);
    Loadword(w);
    trace::Choosehashbase();
    trace::Buildwordindex();
    uint64_t len = 0, pow;
    EXPECT_EQ(trace::Hashstoredword(len), trace::Indexedhash()) << w;
    EXPECT_EQ(len, w.size());
    EXPECT_EQ(trace::Hashstoredword(len),
              trace::Hashbytes(reinterpret_cast<const uint8_t*>(w.data()), w.size(), pow));
  }
}

TEST_F(Loopguard, RunGuardFindsTheFirstRepeat) {
  struct Case {
    std::string Word;
    std::vector<Rulespec> Rules;
    uint64_t Limit;
  } cases[] = {
      {"Xaaaaaaa", Sweep(), 100000},
      // A loop much longer than the steps each window makes one at a time.
      {"X" + std::string(1500, 'a'), Sweep(), 100000},
      // Entered late, after several windows; with a limit four times the
      // first repeat, and one that stops the run just before and at it.
      {"X" + std::string(6000, '|'), Eatthenturn(), 100000},
      {"X" + std::string(6000, '|'), Eatthenturn(), 4 * 6027},
      {"X" + std::string(6000, '|'), Eatthenturn(), 6026},
      {"X" + std::string(6000, '|'), Eatthenturn(), 6027},
      // A counter that wraps: base 3, 7 digits, 2187 words in the loop.
      {"<0000000>",
       {{"0C", "10", false},
        {"1C", "20", false},
        {"2C", "C0", false},
        {"<C", "<0", false},
        {"0>", "1>", false},
        {"1>", "2>", false},
        {"2>", "C>", false}},
       100000},
      // A growing word, and one that ends.
      {"a", {{"a", "aa", false}}, 3000},
      {"babbabaababbbaaabbababbbaaababaabbab", {{"ba", "ab", false}}, 100000},
      {"abc", {{"c", "", false}, {"b", "", false}, {"a", "", false}, {"", "xyz", true}}, 100},
  };
  // The last search long or short; the words kept as short ones are, or as
  // long ones: few, a window's first word made again rather than copied.
  for (uint64_t span : {uint64_t{65536}, uint64_t{8}}) {
    trace::Loopfinespan = span;
    trace::Loopcopyroom = span == 8 ? 64 : uint64_t{32} << 20;
    for (const Case& c : cases) {
      Expectguarded(c.Word, c.Rules, c.Limit,
                    c.Word.substr(0, 12) + " limit " + std::to_string(c.Limit) + " span " +
                        std::to_string(span));
    }
  }
}

// Small limits, where the windows are shortest: a flip (a loop of 2 from
// the start) and a sweep (a loop of 10), at every limit up to 48.
TEST_F(Loopguard, RunGuardUnderSmallLimits) {
  const std::vector<Rulespec> flip = {{"a", "b", false}, {"b", "a", false}};
  for (uint64_t limit = 0; limit <= 48; ++limit) {
    const bool isloop = Expectguarded("a", flip, limit, "flip limit " + std::to_string(limit));
    EXPECT_TRUE(isloop || limit < 2 * 4) << limit;
    Expectguarded("Xaaaa", Sweep(), limit, "sweep limit " + std::to_string(limit));
  }
}

// The windows' layout: a loop entered at step m and L steps long is
// noticed in the first window that starts at m or later and is long enough
// for it, at most L + Mostalone - 1 steps into it. Every loop whose first
// repeat m + L comes by a quarter of the limit is noticed by the limit.
TEST(Guardwindows, EveryLoopByAQuarterOfTheLimitIsNoticedByTheLimit) {
  auto noticed = [](uint64_t limit, uint64_t wordlen, uint64_t m, uint64_t len) {
    trace::Guardwindow w = trace::Firstguardwindow(limit, wordlen);
    while (w.Start < m || len + w.Mostalone - 1 > w.Length) w = trace::Nextguardwindow(w);
    return w.Start + len + w.Mostalone - 1;
  };
  std::mt19937_64 rng(3);
  std::vector<uint64_t> limits;
  for (uint64_t n = 0; n <= 600; ++n) limits.push_back(n);
  for (uint64_t n : {4095u, 4096u, 4097u, 10000u, 1u << 20, 10000000u, 1000000000u}) {
    limits.push_back(n);
  }
  for (const uint64_t limit : limits) {
    const uint64_t most = limit / 4;  // the first repeat at most here
    if (most < 1) continue;
    auto check = [&](uint64_t m, uint64_t len) {
      for (uint64_t wordlen :
           {uint64_t{0}, uint64_t{1}, uint64_t{300}, uint64_t{5000}, uint64_t{1} << 24}) {
        EXPECT_LE(noticed(limit, wordlen, m, len), limit)
            << "limit " << limit << " word " << wordlen << " from " << m << " length " << len;
      }
    };
    if (most <= 150) {
      for (uint64_t len = 1; len <= most; ++len) {
        for (uint64_t m = 0; m + len <= most; ++m) check(m, len);
      }
      continue;
    }
    for (int i = 0; i < 20000; ++i) {
      const uint64_t len = 1 + rng() % most;
      check(rng() % (most - len + 1), len);
    }
    for (uint64_t len : {uint64_t{1}, most / 2, most}) check(most - len, len);
  }
}

// Random rule sets over two letters, where loops of every kind are common,
// with hashes narrowed to two bits (every compare a candidate for the bytes
// to settle) or whole, and the last search short or not.
TEST_F(Loopguard, RunGuardAgreesOnRandomRuns) {
  std::mt19937_64 rng(7);
  auto text = [&rng](size_t lo, size_t hi) {
    std::string s(lo + rng() % (hi - lo + 1), 'a');
    for (char& ch : s) ch = "ab"[rng() % 2];
    return s;
  };
  int loops = 0;
  for (int round = 0; round < 240; ++round) {
    std::vector<Rulespec> rs;
    const int cnt = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < cnt; ++i) {  // sides of one length half the time
      const std::string left = text(1, 3);
      rs.push_back({left, rng() % 2 ? text(left.size(), left.size()) : text(0, 3), false});
    }
    const std::string w = text(1, 14);
    trace::Loophashmask = round % 2 ? 3 : ~uint64_t{0};
    trace::Loopfinespan = round % 3 ? 65536 : 4;
    trace::Loopcopyroom = round % 5 ? uint64_t{32} << 20 : 16;
    std::string what = w + " with";
    for (const Rulespec& r : rs) what += " " + r.Left + "=>" + r.Right;
    loops += Expectguarded(w, rs, 1000, what);
  }
  EXPECT_GT(loops, 60);  // the rule sets loop often enough to be a test
}

// The exact guard, driven a step at a time as a traced run does.
TEST_F(Loopguard, ExactGuardFindsTheFirstRepeat) {
  std::mt19937_64 rng(11);
  auto text = [&rng](size_t lo, size_t hi) {
    std::string s(lo + rng() % (hi - lo + 1), 'a');
    for (char& ch : s) ch = "ab"[rng() % 2];
    return s;
  };
  int loops = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<Rulespec> rs;
    const int cnt = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < cnt; ++i) {  // sides of one length half the time
      const std::string left = text(1, 3);
      rs.push_back({left, rng() % 2 ? text(left.size(), left.size()) : text(0, 3), false});
    }
    const std::string w = round == 0 ? "Xaaaaaa" : text(1, 12);
    if (round == 0) rs = Sweep();
    trace::Loophashmask = round % 2 ? 1 : ~uint64_t{0};
    // Narrowed, every step compares the bytes with half the steps before.
    const uint64_t steps = trace::Loophashmask == 1 ? 300 : 1000;
    const Modelrun m = Model(w, rs, steps);
    Start(w, rs);
    trace::Buildwordindex();
    trace::Beginexactguard();
    uint64_t step = 0, from = 0, to = 0;
    bool isloop = false, ended = false;
    while (step < steps && !isloop) {
      if (word::Makesteps(1, ended) == 0) break;
      ++step;
      word::Stepreport r;
      word::Laststep(r);
      trace::Repairwordindex(r.Pos, r.Rule);
      if (ended) break;
      isloop = trace::Checkloop(step, from, to);
    }
    EXPECT_EQ(isloop, m.Isloop) << w;
    loops += isloop;
    if (isloop) {
      EXPECT_EQ(from, m.From) << w;
      EXPECT_EQ(to, m.Words.size() - 1) << w;
      EXPECT_EQ(Dumpword(), m.Words.back()) << w;
    }
  }
  EXPECT_GT(loops, 12);
}

}  // namespace
