#include "trace/loopguard.h"

#include <cstring>

#include "driver/growarray.h"
#include "trace/progress.h"
#include "trace/startword.h"
#include "trace/trace_testing.h"
#include "trace/wordcopy.h"
#include "trace/wordhash.h"
#include "trace/wordindex.h"
#include "word/interpreter.h"

namespace trace {

uint64_t Loophashmask = ~uint64_t{0};
uint64_t Loopfinespan = 65536;

namespace {

constexpr uint64_t Firstwindow = 1024;  // steps of the cycle check's first window
constexpr uint64_t Maxkept = 32;        // words kept along the run, at most

uint64_t Masked(uint64_t h) { return h & Loophashmask; }

// The slot of hash h in a table of 2^bits slots.
uint64_t Slotof(uint64_t h, unsigned bits) { return (h * 0x9e3779b97f4a7c15u) >> (64 - bits); }

driver::Growarray<uint8_t> Probe;  // a word copied out to compare with

// Makes the n bytes at p the word and starts the search on it.
void Putword(const uint8_t* p, uint64_t n) {
  Replaceword(p, n);
  word::Beginsteps();
}

// Makes n steps, which the run is known to have.
void Stepon(uint64_t n) {
  bool ended;
  word::Makesteps(n, ended);
}

// One step with the index repaired; the run is known to have it.
void Stepindexed() {
  Stepon(1);
  word::Stepreport r;
  word::Laststep(r);
  Repairwordindex(r.Pos, r.Rule);
}

// ---- Exact ----

driver::Growarray<uint64_t> Stephash;  // of the word after each step, by step
driver::Growarray<uint64_t> Table;     // step + 1 of a word by its hash; 0: free
unsigned Tablebits = 0;
uint64_t Tablecnt = 0;

void Placestep(uint64_t step) {
  const uint64_t mask = Table.Cnt - 1;
  uint64_t i = Slotof(Stephash[step], Tablebits);
  while (Table[i] != 0) i = (i + 1) & mask;
  Table[i] = step + 1;
  ++Tablecnt;
}

// Adds the step just hashed; the table stays at most three quarters full,
// and is made anew from the kept hashes when it would not.
void Addstep() {
  if (4 * (Tablecnt + 1) > 3 * Table.Cnt) {
    const uint64_t cap = Table.Cnt < 1024 ? 1024 : 2 * Table.Cnt;
    Table.Release();  // before the new one: the hashes are kept apart
    Table.Reserve(cap);
    Table.Cnt = cap;
    std::memset(Table.Ptr, 0, cap * sizeof(uint64_t));
    Tablebits = 0;
    while ((uint64_t{1} << Tablebits) < cap) ++Tablebits;
    Tablecnt = 0;
    for (uint64_t s = 0; s + 1 < Stephash.Cnt; ++s) Placestep(s);
  }
  Placestep(Stephash.Cnt - 1);
}

// Whether the word, after step now, is the word after step earlier, made
// again from the start word. If not, the run is put back where it was.
bool Sameasstep(uint64_t earlier) {
  Copyword(Probe, Indexedlength());
  Putstartword();
  word::Beginsteps();
  Stepon(earlier);
  if (Isword(Probe.Ptr, Probe.Cnt)) return true;
  Putword(Probe.Ptr, Probe.Cnt);
  Buildwordindex();
  return false;
}

// ---- Cycle ----

struct Keptword {
  uint64_t Step;
  driver::Growarray<uint8_t> Bytes;
};

driver::Growarray<Keptword> Kept;       // by step, the first the start word
uint64_t Keptgap = 0;                   // steps from one kept word to the next
driver::Growarray<uint8_t> Windowword;  // the word at the window's start
uint64_t Windowstep = 0;

// The window's first k words, by their hashes, and their lengths.
driver::Growarray<uint64_t> Ringhash;
driver::Growarray<uint64_t> Ringlen;
driver::Growarray<uint32_t> Ringtable;  // offset + 1 into the window; 0: free
unsigned Ringbits = 0;

// Rough costs in instructions, as measured on the benchmark workloads: a
// step made alone with the index repaired, a byte hashed on a walk over
// the word, a byte of the index built anew.
constexpr uint64_t Stepalone = 700;
constexpr uint64_t Hashperbyte = 8;
constexpr uint64_t Buildperbyte = 24;

// Steps made one at a time at the start of a window of w steps on a word
// of n bytes, about as many as make the cost of those steps and that of
// the compares between batches (a walk over the word each) equal; or the
// whole window (w) when a step at a time is cheaper than batches with the
// index built for the window and w / k walks, as on a word long beside
// the window.
uint64_t Ringlength(uint64_t n, uint64_t w) {
  uint64_t k = 4;
  const uint64_t want = (n + 1) * (w / 64);
  while (k * k < want && k < w / 4) k *= 2;
  const uint64_t mixed = k * Stepalone + (n + 1) * ((w / k) * Hashperbyte + Buildperbyte);
  return w * Stepalone <= mixed ? w : k;
}

void Beginring(uint64_t k) {
  Ringbits = 1;
  while ((uint64_t{1} << Ringbits) < 2 * k) ++Ringbits;
  Ringtable.Reserve(uint64_t{1} << Ringbits);
  Ringtable.Cnt = uint64_t{1} << Ringbits;
  std::memset(Ringtable.Ptr, 0, Ringtable.Cnt * sizeof(uint32_t));
  Ringhash.Cnt = 0;
  Ringlen.Cnt = 0;
}

void Addring(uint64_t h, uint64_t len) {
  const uint64_t mask = Ringtable.Cnt - 1;
  uint64_t i = Slotof(h, Ringbits);
  while (Ringtable[i] != 0) i = (i + 1) & mask;
  Ringhash.Push(h);
  Ringlen.Push(len);
  Ringtable[i] = static_cast<uint32_t>(Ringhash.Cnt);
}

void Keepword(uint64_t step, uint64_t len) {
  if (Kept.Cnt == Maxkept) {  // every other one goes; the start word stays
    uint64_t j = 1;
    for (uint64_t i = 1; i < Kept.Cnt; ++i) {
      if (i % 2 == 0) {
        Keptword t = Kept[j];
        Kept[j++] = Kept[i];
        Kept[i] = t;
      }
    }
    for (uint64_t i = j; i < Kept.Cnt; ++i) Kept[i].Bytes.Release();
    Kept.Cnt = j;
    Keptgap *= 2;
  }
  Keptword k{step, driver::Growarray<uint8_t>()};
  Copyword(k.Bytes, len);
  Kept.Push(k);
}

// Whether a word of len bytes after step is to be kept: at least the gap
// after the last one, and as many steps as the copy reads bytes.
bool Iskeepdue(uint64_t step, uint64_t len) {
  const uint64_t last = Kept[Kept.Cnt - 1].Step;
  return step >= last + Keptgap && step >= last + len;
}

// The kept words at or before step last, with the window's: by step.
struct Place {
  uint64_t Step;
  const driver::Growarray<uint8_t>* Bytes;
};

void Placesupto(uint64_t last, driver::Growarray<Place>& out) {
  out.Cnt = 0;
  bool iswindow = Windowstep > last;  // placed, or not to be
  for (uint64_t i = 0; i < Kept.Cnt && Kept[i].Step <= last; ++i) {
    if (!iswindow && Kept[i].Step >= Windowstep) {
      out.Push({Windowstep, &Windowword});
      iswindow = true;
    }
    if (Kept[i].Step != Windowstep) out.Push({Kept[i].Step, &Kept[i].Bytes});
  }
  if (!iswindow) out.Push({Windowstep, &Windowword});
}

// Whether the word after step p.Step comes again d steps later: whether
// that step is in the loop.
bool Isinloop(const Place& p, uint64_t d) {
  Putword(p.Bytes->Ptr, p.Bytes->Cnt);
  Stepon(d);
  return Isword(p.Bytes->Ptr, p.Bytes->Cnt);
}

// The word after the first step in the loop, given that the word after
// step a is in it and comes again d steps later: puts the word after that
// step in Probe and returns the step. Whether a step is in the loop goes
// from no to yes once along the run, so a search over the kept words finds
// a stretch that holds the first, which is cut into shorter ones by words
// kept on a run over it until it is short enough to go through a step at a
// time: once from d steps later, keeping the hashes, and once from the
// stretch's start, comparing.
uint64_t Firstinloop(uint64_t a, uint64_t d) {
  driver::Growarray<Place> places;
  Placesupto(a, places);
  driver::Growarray<Keptword> finer;
  uint64_t result = 0;
  if (Isinloop(places[0], d)) {  // the start word: the word is back at it
    Copyword(Probe, places[0].Bytes->Cnt);
    places.Release();
    return 0;
  }
  uint64_t lo = 0, hi = places.Cnt;  // lo not in the loop; hi, or a, in it
  uint64_t end = a;
  for (;;) {
    while (hi - lo > 1) {
      const uint64_t mid = lo + (hi - lo) / 2;
      if (Isinloop(places[mid], d)) hi = mid;
      else lo = mid;
    }
    if (hi < places.Cnt) end = places[hi].Step;
    const Place start = places[lo];
    const uint64_t span = end - start.Step;
    if (span <= Loopfinespan) {
      // The hashes d steps later, then the first step whose word has one
      // and comes again d steps later.
      driver::Growarray<uint64_t> later;
      Putword(start.Bytes->Ptr, start.Bytes->Cnt);
      Stepon(d);
      Buildwordindex();
      later.Push(Masked(Indexedhash()));
      for (uint64_t i = 1; i <= span; ++i) {
        Stepindexed();
        later.Push(Masked(Indexedhash()));
      }
      Putword(start.Bytes->Ptr, start.Bytes->Cnt);
      Buildwordindex();
      for (uint64_t i = 1;; ++i) {
        Stepindexed();
        if (Masked(Indexedhash()) != later[i] && i < span) continue;
        Copyword(Probe, Indexedlength());
        Stepon(d);
        if (Isword(Probe.Ptr, Probe.Cnt)) {
          result = start.Step + i;
          break;
        }
        Putword(Probe.Ptr, Probe.Cnt);
        Buildwordindex();
      }
      later.Release();
      break;
    }
    // Sixteen shorter stretches, from words kept on a run over this one.
    Putword(start.Bytes->Ptr, start.Bytes->Cnt);  // before start's bytes go
    for (uint64_t i = 0; i < finer.Cnt; ++i) finer[i].Bytes.Release();
    finer.Cnt = 0;
    const uint64_t gap = (span + 15) / 16;
    Keptword first{start.Step, driver::Growarray<uint8_t>()};
    Copyword(first.Bytes, Walkwordlength());
    finer.Push(first);
    for (uint64_t s = start.Step + gap; s < end; s += gap) {
      Stepon(gap);
      Keptword k{s, driver::Growarray<uint8_t>()};
      Copyword(k.Bytes, Walkwordlength());
      finer.Push(k);
    }
    places.Cnt = 0;
    for (uint64_t i = 0; i < finer.Cnt; ++i) places.Push({finer[i].Step, &finer[i].Bytes});
    lo = 0;  // known not in the loop
    hi = places.Cnt;
  }
  for (uint64_t i = 0; i < finer.Cnt; ++i) finer[i].Bytes.Release();
  finer.Release();
  places.Release();
  return result;
}

// The word after step a is that after step a + d, both made. Finds the
// first repeat and puts the run there. d is the loop's length or a
// multiple of it; isexact says it is the length. Kept out of line so that
// a profile shows what the search costs apart from noticing the loop.
[[gnu::noinline]] void Findfirstrepeat(uint64_t a, uint64_t d, bool isexact, uint64_t& from,
                                       uint64_t& to) {
  const uint64_t first = Firstinloop(a, d);
  // The loop's length divides d: take out each prime factor while the word
  // still comes back after what is left.
  if (!isexact && first > Windowstep) {
    uint64_t rest = d;  // the factors of d not tried yet
    for (uint64_t p = 2; rest > 1; ++p) {
      if (p > rest / p) p = rest;  // what is left is a prime
      if (rest % p != 0) continue;
      while (rest % p == 0) rest /= p;
      while (d % p == 0) {
        Putword(Probe.Ptr, Probe.Cnt);
        Stepon(d / p);
        if (!Isword(Probe.Ptr, Probe.Cnt)) break;
        d /= p;
      }
    }
  }
  from = first;
  to = first + d;
  Putword(Probe.Ptr, Probe.Cnt);
}

}  // namespace

void Beginexactguard() {
  Stephash.Cnt = 0;
  Table.Release();
  Tablecnt = 0;
  Stephash.Push(Masked(Indexedhash()));
  Addstep();
}

bool Checkloop(uint64_t step, uint64_t& from, uint64_t& to) {
  const uint64_t h = Masked(Indexedhash());
  const uint64_t mask = Table.Cnt - 1;
  for (uint64_t i = Slotof(h, Tablebits); Table[i] != 0; i = (i + 1) & mask) {
    const uint64_t earlier = Table[i] - 1;
    if (Stephash[earlier] == h && Sameasstep(earlier)) {
      from = earlier;
      to = step;
      return true;
    }
  }
  Stephash.Push(h);
  Addstep();
  return false;
}

uint64_t Cyclecheckbound(uint64_t limit) {
  // A loop that repeats by step limit has its length and the step it is
  // entered both within the limit; in the first window that starts after
  // that step and is at least 4/3 of the length, it is noticed (the steps
  // made alone are at most a quarter of the window).
  uint64_t start = 0, w = Firstwindow;
  while (start < limit || 3 * (w / 4) < limit) {
    if (w > (~uint64_t{0}) / 4) return ~uint64_t{0};
    start += w;
    w *= 2;
  }
  return start + w;
}

bool Runcyclecheck(uint64_t bound, uint64_t& made, bool& ended, uint64_t& from, uint64_t& to) {
  Endloopguard();
  uint64_t step = 0;
  ended = false;
  Keptgap = Firstwindow;
  Keepword(0, Walkwordlength());
  uint64_t w = Firstwindow;
  uint64_t a = 0, b = 0;
  bool isringrepeat = false;
  bool isindexed = false;  // the index is up to date: the window went a step at a time
  for (;;) {
    // The window's first words, a step at a time.
    if (!isindexed) Buildwordindex();
    Windowstep = step;
    Copyword(Windowword, Indexedlength());
    if (Iskeepdue(step, Indexedlength())) Keepword(step, Indexedlength());
    const uint64_t k = Ringlength(Indexedlength(), w);
    const uint64_t alone = k == w ? w : k - 1;
    Beginring(alone + 1);
    Addring(Masked(Indexedhash()), Indexedlength());
    // Whether the word now is one of the window's first, with bytes made
    // again from the window's start; sets a and b then.
    auto isrepeat = [&](uint64_t h, uint64_t len, bool isinring) {
      const uint64_t mask = Ringtable.Cnt - 1;
      for (uint64_t i = Slotof(h, Ringbits); Ringtable[i] != 0; i = (i + 1) & mask) {
        const uint64_t off = Ringtable[i] - 1;
        if (Ringhash[off] != h || Ringlen[off] != len) continue;
        Copyword(Probe, len);
        Putword(Windowword.Ptr, Windowword.Cnt);
        Stepon(off);
        if (Isword(Probe.Ptr, Probe.Cnt)) {
          a = Windowstep + off;
          b = step;
          return true;
        }
        Putword(Probe.Ptr, Probe.Cnt);
        if (isinring) Buildwordindex();
      }
      return false;
    };
    for (uint64_t i = 1; i <= alone; ++i) {
      if (step == bound) {
        made = step;
        return false;
      }
      step += word::Makesteps(1, ended);
      if (ended) {  // no rule applied, or a terminating one did
        made = step;
        return false;
      }
      word::Stepreport r;
      word::Laststep(r);
      Repairwordindex(r.Pos, r.Rule);
      Progressat(step, Indexedlength());
      const uint64_t h = Masked(Indexedhash());
      if (isrepeat(h, Indexedlength(), true)) {
        isringrepeat = true;
        break;
      }
      Addring(h, Indexedlength());
    }
    if (b != 0) break;
    isindexed = k == w;
    // Then the word after every k-th step.
    while (step - Windowstep < w) {
      if (step == bound) {
        made = step;
        return false;
      }
      uint64_t batch = k;
      if (batch > Windowstep + w - step) batch = Windowstep + w - step;
      if (batch > bound - step) batch = bound - step;
      step += Makestepsreported(step, batch, ended);
      if (ended) {
        made = step;
        return false;
      }
      uint64_t len;
      const uint64_t h = Masked(Hashstoredword(len));
      if (isrepeat(h, len, false)) break;
      if (Iskeepdue(step, len)) Keepword(step, len);
    }
    if (b != 0) break;
    w *= 2;
  }
  // The word after a comes back b - a steps later. Two words of the
  // window's first k are a loop's length apart; so are a word of the loop
  // among them and the first word after them to repeat one, as the words
  // compared are k steps apart.
  Findfirstrepeat(a, b - a, isringrepeat, from, to);
  made = to;
  return true;
}

void Putrunat(uint64_t target) {
  driver::Growarray<Place> places;
  Placesupto(target, places);
  const Place& p = places[places.Cnt - 1];
  Putword(p.Bytes->Ptr, p.Bytes->Cnt);
  Stepon(target - p.Step);
  places.Release();
}

void Endloopguard() {
  Stephash.Release();
  Table.Release();
  Tablecnt = 0;
  for (uint64_t i = 0; i < Kept.Cnt; ++i) Kept[i].Bytes.Release();
  Kept.Release();
  Windowword.Release();
  Windowstep = 0;
  Ringhash.Release();
  Ringlen.Release();
  Ringtable.Release();
  Probe.Release();
}

}  // namespace trace
