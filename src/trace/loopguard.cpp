#include "trace/loopguard.h"

#include "driver/growarray.h"
#include "trace/startword.h"
#include "trace/wordcopy.h"
#include "trace/wordindex.h"
#include "word/interpreter.h"

namespace trace {

namespace {

bool Isexact = false;

// Exact: open addressing over the hashes, at most half full.
struct Slot {
  uint64_t Hash;
  uint64_t Stepplusone;  // 0: the slot is free
};
driver::Growarray<Slot> Table;
uint64_t Tablecnt = 0;

// Cycle: the word kept and when it was kept; at first the start word's
// copy, which the replays need anyway.
driver::Growarray<uint8_t> Keptcopy;
const driver::Growarray<uint8_t>* Kept = &Keptcopy;
uint64_t Kepthash = 0;
uint64_t Keptstep = 0;
uint64_t Window = 1;       // steps after Keptstep it is compared with
uint64_t Cycleat = 0;      // the step whose word repeated Keptstep's
driver::Growarray<uint8_t> Probe;  // a word copied out in a replay

// The step of the first word with hash h, or adds step for h; returns
// whether there was one.
bool Lookuporadd(uint64_t h, uint64_t step, uint64_t& earlier) {
  if (2 * (Tablecnt + 1) > Table.Cnt) {
    driver::Growarray<Slot> old = Table;
    Table = driver::Growarray<Slot>();
    const uint64_t cap = old.Cnt < 1024 ? 1024 : old.Cnt * 2;
    Table.Reserve(cap);
    Table.Cnt = cap;
    for (uint64_t i = 0; i < cap; ++i) Table[i] = {0, 0};
    Tablecnt = 0;
    for (uint64_t i = 0; i < old.Cnt; ++i) {
      uint64_t unused;
      if (old[i].Stepplusone != 0) Lookuporadd(old[i].Hash, old[i].Stepplusone - 1, unused);
    }
    old.Release();
  }
  const uint64_t mask = Table.Cnt - 1;
  for (uint64_t i = h & mask;; i = (i + 1) & mask) {
    Slot& s = Table[i];
    if (s.Stepplusone == 0) {
      s = {h, step + 1};
      ++Tablecnt;
      return false;
    }
    if (s.Hash == h) {
      earlier = s.Stepplusone - 1;
      return true;
    }
  }
}

// Puts the run at step m by replaying it from the start word, fast.
void Replayto(uint64_t m) {
  Putstartword();
  word::Beginsteps();
  bool ended;
  word::Makesteps(m, ended);
}

// Whether the word after step m recurs lambda steps later.
bool Repeatsafter(uint64_t m, uint64_t lambda) {
  Replayto(m);
  Copyword(Probe, Walkwordlength());
  bool ended;
  word::Makesteps(lambda, ended);
  return Isword(Probe.Ptr, Probe.Cnt);
}

}  // namespace

void Beginloopguard(bool isexact) {
  Isexact = isexact;
  Table.Release();
  Tablecnt = 0;
  if (isexact) {
    uint64_t unused;
    Lookuporadd(Indexedhash(), 0, unused);
  } else {
    Kept = &Keptstartword();
    Kepthash = Indexedhash();
    Keptstep = 0;
    Window = 1;
  }
}

bool Checkloop(uint64_t step, uint64_t& from, uint64_t& to) {
  const uint64_t h = Indexedhash();
  if (Isexact) {
    uint64_t earlier;
    if (!Lookuporadd(h, step, earlier)) return false;
    // Confirm by the bytes: the word after the earlier step, made again.
    driver::Growarray<uint8_t> now;
    Copyword(now, Indexedlength());
    Replayto(earlier);
    const bool same = Isword(now.Ptr, now.Cnt);
    if (!same) {  // two words of one hash: back to where the run was
      Replaceword(now.Ptr, now.Cnt);
      word::Beginsteps();
      Buildwordindex();
    }
    now.Release();
    from = earlier;
    to = step;
    return same;
  }
  if (h == Kepthash && Indexedlength() == Kept->Cnt && Isword(Kept->Ptr, Kept->Cnt)) {
    from = Keptstep;
    to = step;
    Cycleat = step;
    return true;
  }
  if (step - Keptstep == Window) {
    Copyword(Keptcopy, Indexedlength());
    Kept = &Keptcopy;
    Kepthash = h;
    Keptstep = step;
    Window *= 2;
  }
  return false;
}

void Findfirstrepeat(uint64_t& from, uint64_t& to) {
  // The word after Keptstep is in the cycle, and the first step whose
  // word comes again lambda steps later is the first repeat: a word that
  // recurs does so every lambda steps from then on, so whether step m's
  // word recurs lambda steps later goes from no to yes once.
  const uint64_t lambda = Cycleat - Keptstep;
  uint64_t lo = 0, hi = Keptstep;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (Repeatsafter(mid, lambda)) hi = mid;
    else lo = mid + 1;
  }
  from = lo;
  to = lo + lambda;
  Probe.Release();
}

}  // namespace trace
