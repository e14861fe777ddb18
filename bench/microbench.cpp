// Micro-benchmarks: one step of the incremental search against the direct
// scan on the same word, and the rewrite of one occurrence.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "driver/driver_testing.h"
#include "driver/settings.h"
#include "rules/rulelist.h"
#include "word/matchsearch.h"
#include "word/rewrite.h"
#include "word/steploop.h"
#include "word/word_testing.h"
#include "word/wordstore.h"
#include "wordbuild.h"

namespace {

void Makeword(const std::string& w) {
  testutil::Buildword(reinterpret_cast<const uint8_t*>(w.data()), w.size());
}

void Makerule(const char* left, const char* right) {
  rules::Rule* r = rules::Openrulelist();
  auto copy = [](const char* s) {
    size_t n = std::strlen(s);
    auto* p = static_cast<uint8_t*>(std::malloc(n + 1));
    std::memcpy(p, s, n);
    return p;
  };
  r->Leftlen = static_cast<uint32_t>(std::strlen(left));
  r->Rightlen = static_cast<uint32_t>(std::strlen(right));
  r->Leftptr = copy(left);
  r->Rightptr = copy(right);
  rules::Closerulelist(r);
  rules::Releasesentinels();
}

std::string Randomab(size_t n) {
  std::mt19937 rng(1);
  std::string w;
  for (size_t i = 0; i < n; ++i) w += "ab"[rng() % 2];
  return w;
}

void Setup(size_t n) {
  driver::Resetsettings();
  word::Resetwordstore();
  rules::Resetrulelist();
  Makeword(Randomab(n));
  Makerule("ba", "ab");
}

// Sorting steps with the incremental search; the word is rebuilt when sorted.
void BM_Steploop(benchmark::State& state) {
  Setup(static_cast<size_t>(state.range(0)));
  word::Beginsteploop();
  for (auto _ : state) {
    bool ended = false;
    word::Runsteploop(1, ended);
    if (ended) {
      state.PauseTiming();
      Setup(static_cast<size_t>(state.range(0)));
      word::Beginsteploop();
      state.ResumeTiming();
    }
  }
  word::Endsteploop();
}
BENCHMARK(BM_Steploop)->Arg(1000)->Arg(100000);

// The same steps with the direct scan from the head.
void BM_Directscan(benchmark::State& state) {
  Setup(static_cast<size_t>(state.range(0)));
  word::Matchpos m;
  for (auto _ : state) {
    const rules::Rule* r = word::Findstep(m);
    if (r == nullptr) {
      state.PauseTiming();
      Setup(static_cast<size_t>(state.range(0)));
      state.ResumeTiming();
      continue;
    }
    word::Rewriteoccurrence(r, m);
  }
}
BENCHMARK(BM_Directscan)->Arg(1000)->Arg(100000);

// A rewrite that inserts: "x" by "x" and 64 more characters, at the head.
void BM_Rewritegrow(benchmark::State& state) {
  driver::Resetsettings();
  word::Resetwordstore();
  rules::Resetrulelist();
  Makeword("x");
  Makerule("x", "xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  word::Matchpos m;
  for (auto _ : state) {
    m.Matchptr = word::Fstchlstelmptr;
    m.Predptr = 0;
    word::Rewriteoccurrence(rules::Fstruleptr, m);
    if (word::Usednodecnt() > (uint64_t{1} << 26)) {
      state.PauseTiming();
      word::Resetwordstore();
      Makeword("x");
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_Rewritegrow);

}  // namespace

BENCHMARK_MAIN();
