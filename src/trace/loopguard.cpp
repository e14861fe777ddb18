#include "trace/loopguard.h"

#include <cmath>
#include <cstring>

#include "driver/growarray.h"
#include "trace/progress.h"
#include "trace/runlength.h"
#include "trace/startword.h"
#include "trace/trace_testing.h"
#include "trace/wordcopy.h"
#include "trace/wordhash.h"
#include "trace/wordindex.h"
#include "word/interpreter.h"

namespace trace {

uint64_t Loophashmask = ~uint64_t{0};
uint64_t Loopfinespan = 65536;
uint64_t Loopcopyroom = uint64_t{32} << 20;

namespace {

uint64_t Masked(uint64_t h) { return h & Loophashmask; }

// The slot of hash h in a table of 2^bits slots.
uint64_t Slotof(uint64_t h, unsigned bits) { return (h * 0x9e3779b97f4a7c15u) >> (64 - bits); }

driver::Growarray<uint8_t> Probe;  // a word copied out to compare with

// Makes the n bytes at p the word and starts the search on it again.
void Putword(const uint8_t* p, uint64_t n) {
  Replaceword(p, n);
  word::Restartsteps();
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
  word::Restartsteps();
  Stepon(earlier);
  if (Isword(Probe.Ptr, Probe.Cnt)) return true;
  Putword(Probe.Ptr, Probe.Cnt);
  Buildwordindex();
  return false;
}

// ---- The run guard: the words kept along the run ----

struct Keptword {
  uint64_t Step;
  driver::Growarray<uint8_t> Bytes;
};

// The kept words take about Loopcopyroom bytes together at most: a long
// word is kept less often, and one longer than a Leastkept-th of it never.
// A window's first word is copied only up to half of it.
constexpr uint64_t Leastkept = 4;
constexpr uint64_t Maxkept = 32;

driver::Growarray<Keptword> Kept;  // by step, the first the start word
uint64_t Keptgap = 0;              // steps from one kept word to the next
// The start word, Kept[0]: its bytes in Startcopy, or the caller's, which
// stay; Kept[0] holds none.
driver::Growarray<uint8_t> Startcopy;
const uint8_t* Startptr = nullptr;
uint64_t Startcnt = 0;
driver::Growarray<uint8_t> Windowword;  // the word at the window's start, when
bool Iswindowcopied = false;            // copied: otherwise made again when needed
uint64_t Windowstep = 0;

// How many words of len bytes may be kept at once.
uint64_t Keepablecnt(uint64_t len) {
  const uint64_t cnt = Loopcopyroom / (len + 1);
  return cnt < Leastkept ? Leastkept : cnt > Maxkept ? Maxkept : cnt;
}

void Keepword(uint64_t step, uint64_t len) {
  if (Kept.Cnt >= Keepablecnt(len)) {  // every other one goes; the start word stays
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
// after the last one, four times as many steps as the copy reads bytes,
// and short enough for Leastkept of them to fit the kept words' room.
bool Iskeepdue(uint64_t step, uint64_t len) {
  const uint64_t last = Kept[Kept.Cnt - 1].Step;
  return step >= last + Keptgap && step - last >= 4 * len && len <= Loopcopyroom / Leastkept;
}

// ---- The run guard: finding the first repeat ----

// A word kept somewhere: the word after step Step is the Cnt bytes at Ptr.
struct Place {
  uint64_t Step;
  const uint8_t* Ptr;
  uint64_t Cnt;
};

Place Placeof(const Keptword& k) { return {k.Step, k.Bytes.Ptr, k.Bytes.Cnt}; }

// The kept words at or before step last, with the window's: by step.
void Placesupto(uint64_t last, driver::Growarray<Place>& out) {
  out.Cnt = 0;
  bool iswindow = Windowstep > last || !Iswindowcopied;  // placed, or not to be
  for (uint64_t i = 0; i < Kept.Cnt && Kept[i].Step <= last; ++i) {
    if (!iswindow && Kept[i].Step >= Windowstep) {
      out.Push({Windowstep, Windowword.Ptr, Windowword.Cnt});
      iswindow = true;
    }
    if (Kept[i].Step == Windowstep) continue;
    out.Push(i == 0 ? Place{0, Startptr, Startcnt} : Placeof(Kept[i]));
  }
  if (!iswindow) out.Push({Windowstep, Windowword.Ptr, Windowword.Cnt});
}

// Whether the word after step p.Step comes again d steps later: whether
// that step is in the loop.
bool Isinloop(const Place& p, uint64_t d) {
  Putword(p.Ptr, p.Cnt);
  Stepon(d);
  return Isword(p.Ptr, p.Cnt);
}

// Puts the run at the window's start: its copy, or the nearest word kept
// before it and the steps from there.
void Putwindowword() {
  if (Iswindowcopied) {
    Putword(Windowword.Ptr, Windowword.Cnt);
    return;
  }
  uint64_t i = Kept.Cnt - 1;
  while (Kept[i].Step > Windowstep) --i;  // the start word is at step 0
  const Place p = i == 0 ? Place{0, Startptr, Startcnt} : Placeof(Kept[i]);
  Putword(p.Ptr, p.Cnt);
  Stepon(Windowstep - p.Step);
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
    Copyword(Probe, places[0].Cnt);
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
      Putword(start.Ptr, start.Cnt);
      Stepon(d);
      Buildwordindex();
      later.Push(Masked(Indexedhash()));
      for (uint64_t i = 1; i <= span; ++i) {
        Stepindexed();
        later.Push(Masked(Indexedhash()));
      }
      Putword(start.Ptr, start.Cnt);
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
      Dropwordindex();
      break;
    }
    // Shorter stretches, from words kept on a run over this one: sixteen,
    // or as many as the kept words' room holds of a long word.
    Putword(start.Ptr, start.Cnt);  // before start's bytes go
    for (uint64_t i = 0; i < finer.Cnt; ++i) finer[i].Bytes.Release();
    finer.Cnt = 0;
    uint64_t parts = Loopcopyroom / (start.Cnt + 1);
    parts = parts < 2 ? 2 : parts > 16 ? 16 : parts;
    const uint64_t gap = (span + parts - 1) / parts;
    Keptword first{start.Step, driver::Growarray<uint8_t>()};
    Copyword(first.Bytes, Runlength());
    finer.Push(first);
    for (uint64_t s = start.Step + gap; s < end; s += gap) {
      Stepon(gap);
      Keptword k{s, driver::Growarray<uint8_t>()};
      Copyword(k.Bytes, Runlength());
      finer.Push(k);
    }
    places.Cnt = 0;
    for (uint64_t i = 0; i < finer.Cnt; ++i) places.Push(Placeof(finer[i]));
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
  // still comes back after what is left. A loop entered by the window's
  // start was noticed within a length of it, so d is its length then.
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

// ---- The run guard: a window's first words ----

// Steps one at a time at a window's start, at most, whatever the window:
// the tables below take about 32 bytes a word.
constexpr uint64_t Alonecap = uint64_t{1} << 20;
// The first window is at most this long.
constexpr uint64_t Firstwindowcap = 1024;

// Rough costs in nanoseconds of a release build, as measured on the
// benchmark workloads: a step made alone (its length noted), the same with
// the index repaired and the word hashed, a call for a batch beyond its
// steps, and a byte of a word hashed on a walk over it.
constexpr double Alonecost = 25;
constexpr double Hashedalonecost = 40;
constexpr double Batchcost = 20;
constexpr double Hashperbyte = 1.5;

driver::Growarray<uint64_t> Alonelen;   // the window's first words' lengths, by offset
driver::Growarray<uint64_t> Alonehash;  // and their hashes, once made
driver::Growarray<uint32_t> Lentable;   // offset + 1 of a first word by its length; 0: free
driver::Growarray<uint32_t> Hashtable;  // offset + 1 of a first word by its hash; 0: free
unsigned Alonebits = 0;                 // both tables have 2^Alonebits slots
uint64_t Alonemin = 0, Alonemax = 0;    // the first words' shortest and longest length
bool Isalonehashed = false;

void Cleartable(driver::Growarray<uint32_t>& t) {
  t.Reserve(uint64_t{1} << Alonebits);
  t.Cnt = uint64_t{1} << Alonebits;
  std::memset(t.Ptr, 0, t.Cnt * sizeof(uint32_t));
}

void Beginalone(uint64_t k) {
  Alonebits = 1;
  while ((uint64_t{1} << Alonebits) < 2 * k) ++Alonebits;
  Cleartable(Lentable);
  Alonelen.Cnt = 0;
  Alonelen.Reserve(k);  // kept from window to window, grown to the largest
  Alonehash.Reserve(k);
  Alonehash.Cnt = 0;
  Alonemin = ~uint64_t{0};
  Alonemax = 0;
  Isalonehashed = false;
}

// Whether one of the first words is len bytes long.
bool Isalonelength(uint64_t len) {
  if (len < Alonemin || len > Alonemax) return false;
  const uint64_t mask = Lentable.Cnt - 1;
  for (uint64_t i = Slotof(len, Alonebits); Lentable[i] != 0; i = (i + 1) & mask) {
    if (Alonelen[Lentable[i] - 1] == len) return true;
  }
  return false;
}

// Notes the next first word's length.
void Addalonelength(uint64_t len) {
  const bool isseen = Isalonelength(len);
  Alonelen.Push(len);
  if (len < Alonemin) Alonemin = len;
  if (len > Alonemax) Alonemax = len;
  if (isseen) return;
  const uint64_t mask = Lentable.Cnt - 1;
  uint64_t i = Slotof(len, Alonebits);
  while (Lentable[i] != 0) i = (i + 1) & mask;
  Lentable[i] = static_cast<uint32_t>(Alonelen.Cnt);
}

void Addalonehash(uint64_t h) {
  const uint64_t mask = Hashtable.Cnt - 1;
  uint64_t i = Slotof(h, Alonebits);
  while (Hashtable[i] != 0) i = (i + 1) & mask;
  Alonehash.Push(h);
  Hashtable[i] = static_cast<uint32_t>(Alonehash.Cnt);
}

// Hashes the window's first cnt words on a run from its first word; the
// word is then the last of them, with the index built.
void Hashalone(uint64_t cnt) {
  Putwindowword();
  Buildwordindex();
  Cleartable(Hashtable);
  Alonehash.Cnt = 0;
  Addalonehash(Masked(Indexedhash()));
  for (uint64_t i = 1; i < cnt; ++i) {
    Stepindexed();
    Addalonehash(Masked(Indexedhash()));
  }
  Isalonehashed = true;
}

// Steps made one at a time at the start of a window of w steps on a word
// of n bytes: as many as make their cost and that of the compares after
// them about equal, at most most; or the whole window when that costs
// less, as on a word long beside the window. match is the share of
// compares that find a length of the first words, and so hash the word;
// ishashed says the first words are hashed as they are made.
uint64_t Alonecount(uint64_t n, uint64_t w, uint64_t most, double match, bool ishashed) {
  const double alone = ishashed ? Hashedalonecost : Alonecost;
  const double compare = Batchcost + match * Hashperbyte * static_cast<double>(n);
  const double best = std::sqrt(static_cast<double>(w) * compare / alone);
  uint64_t k = !(best >= 1) || most <= 1           ? 1
               : best >= static_cast<double>(most) ? most
                                                   : static_cast<uint64_t>(best);
  const double mixed = static_cast<double>(k) * alone + static_cast<double>(w / k) * compare;
  if (w <= Alonecap && static_cast<double>(w) * alone <= mixed) k = w;
  return k;
}

// ---- The run guard ----

// The state of a run under the guard.
struct Guardedrun {
  uint64_t Steplimit;
  uint64_t Lengthlimit;
  Forwardsteps Forward;
  uint64_t Grow;  // the most a step lengthens the word
  uint64_t Step;  // steps made
  uint64_t A, B;  // a repeat once noticed: the word after step A is that after B
};

// Steps that cannot take the word past the length limit together; at
// least 1 (which may).
uint64_t Lengthroom(const Guardedrun& g, uint64_t len) {
  if (g.Lengthlimit == Nobound || g.Grow == 0) return Nobound;
  const uint64_t room = (g.Lengthlimit - len) / g.Grow;
  return room > 0 ? room : 1;
}

// The outcome of a run that stops after its steps so far for a limit,
// unless no rule applies any more.
Guardoutcome Stopped(const Guardedrun& g, Guardend why) {
  const Guardend end = word::Anyruleapplies() ? why : Guardend::Ended;
  return {end, g.Step, 0, Runlength()};
}

// Makes up to n of the run's own steps; false once the run stopped (out
// then set). A step that ends the run ends it; one that leaves the word
// too long stops it.
bool Forward(Guardedrun& g, uint64_t n, Guardoutcome& out) {
  if (g.Step == g.Steplimit) {
    out = Stopped(g, Guardend::Limit);
    return false;
  }
  if (n > g.Steplimit - g.Step) n = g.Steplimit - g.Step;
  bool ended = false;
  g.Step += g.Forward(g.Step, n, ended);
  if (ended) {
    out = {Guardend::Ended, g.Step, 0, Runlength()};
    return false;
  }
  if (Runlength() > g.Lengthlimit) {
    out = Stopped(g, Guardend::Toolong);
    return false;
  }
  return true;
}

// Whether the word, of len bytes and hash h, after step now, is one of the
// window's first words: made again from the window's start to compare the
// bytes. Sets A and B then; otherwise puts the word back (with the index
// built when isindexed).
bool Isrepeat(Guardedrun& g, uint64_t h, uint64_t len, bool isindexed) {
  const uint64_t mask = Hashtable.Cnt - 1;
  for (uint64_t i = Slotof(h, Alonebits); Hashtable[i] != 0; i = (i + 1) & mask) {
    const uint64_t off = Hashtable[i] - 1;
    if (Alonehash[off] != h || Alonelen[off] != len) continue;
    Copyword(Probe, len);
    Putwindowword();
    Stepon(off);
    if (Isword(Probe.Ptr, Probe.Cnt)) {
      g.A = Windowstep + off;
      g.B = g.Step;
      return true;
    }
    Putword(Probe.Ptr, Probe.Cnt);
    if (isindexed) Buildwordindex();
  }
  return false;
}

// The steps of one window, its first words one at a time. Returns false
// once the run stopped (out set) or a repeat was noticed (B set; isalone
// then says it was among the first words).
bool Runwindow(Guardedrun& g, const Guardwindow& win, double& match, bool& ishashnow, bool& isalone,
               Guardoutcome& out) {
  uint64_t len = Runlength();
  Windowstep = g.Step;
  // The window's first word is copied where that costs at most a byte a
  // step and a bounded room, or where the window before had to make it
  // again; otherwise it is made again from a word kept before it, and only
  // if a length repeats.
  const bool isdue = Iskeepdue(g.Step, len);
  if (isdue) Keepword(g.Step, len);
  Iswindowcopied = (len <= win.Length && len <= Loopcopyroom / 2) || ishashnow;
  if (Iswindowcopied && isdue) {
    const Keptword& kw = Kept[Kept.Cnt - 1];
    Windowword.Cnt = 0;
    Windowword.Reserve(len);
    if (len > 0) std::memcpy(Windowword.Ptr, kw.Bytes.Ptr, len);
    Windowword.Cnt = len;
  } else if (Iswindowcopied) {
    Copyword(Windowword, len);
  } else {
    Windowword.Cnt = 0;
  }
  const uint64_t k = Alonecount(len, win.Length, win.Mostalone, match, ishashnow);
  Beginalone(k);
  Addalonelength(len);

  // The first words. Their lengths are noted; once one comes again, they
  // are hashed from the window's start, and from then on the word after
  // each step with the index repaired. Where the window before needed
  // them hashed, they are hashed at once.
  isalone = true;
  if (ishashnow) {
    Cleartable(Hashtable);
    Buildwordindex();
    Addalonehash(Masked(Indexedhash()));
    Isalonehashed = true;
  }
  for (uint64_t i = 1; i < k; ++i) {
    if (!Forward(g, 1, out)) return false;
    len = Runlength();
    if (!Isalonehashed) {
      if (!Isalonelength(len)) {
        Addalonelength(len);
        continue;
      }
      Hashalone(i);
      Stepindexed();  // the word after step g.Step again
    } else {
      word::Stepreport r;
      word::Laststep(r);
      Repairwordindex(r.Pos, r.Rule);
    }
    const uint64_t h = Masked(Indexedhash());
    if (Isrepeat(g, h, len, true)) return false;
    Addalonelength(len);
    Addalonehash(h);
  }
  if (Isalonehashed) Dropwordindex();

  // Then the word after every k-th step, and at the window's end; a word
  // whose length is one of the first words' is hashed.
  isalone = false;
  const uint64_t end = win.Start + win.Length;
  uint64_t nextcheck = g.Step + k;
  if (nextcheck > end) nextcheck = end;
  uint64_t checks = 0, found = 0;
  while (g.Step < end) {
    uint64_t n = nextcheck - g.Step;
    const uint64_t room = Lengthroom(g, len);
    if (n > room) n = room;
    if (!Forward(g, n, out)) return false;
    len = Runlength();
    if (g.Step < nextcheck) continue;
    nextcheck = g.Step + k < end ? g.Step + k : end;
    ++checks;
    if (Isalonelength(len)) {
      ++found;
      if (!Isalonehashed) {
        Copyword(Probe, len);
        Hashalone(k);
        Dropwordindex();
        Putword(Probe.Ptr, Probe.Cnt);
      }
      uint64_t hashed;
      const uint64_t h = Masked(Hashstoredword(hashed));
      if (Isrepeat(g, h, len, false)) return false;
    }
    if (Iskeepdue(g.Step, len)) Keepword(g.Step, len);
  }
  match = static_cast<double>(found + 1) / static_cast<double>(checks + 1);
  ishashnow = Isalonehashed;
  return true;
}

// What a run leaves goes; the room stays for the next run.
void Resetloopguard() {
  Stephash.Cnt = 0;
  Table.Release();  // its room depends on the run
  Tablecnt = 0;
  for (uint64_t i = 0; i < Kept.Cnt; ++i) Kept[i].Bytes.Release();
  Kept.Cnt = 0;
  Startcopy.Cnt = 0;
  Startptr = nullptr;
  Startcnt = 0;
  Windowword.Cnt = 0;
  Iswindowcopied = false;
  Windowstep = 0;
  Alonelen.Cnt = 0;
  Alonehash.Cnt = 0;
  Isalonehashed = false;
  Probe.Cnt = 0;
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

Guardwindow Firstguardwindow(uint64_t steplimit, uint64_t wordlen) {
  // A run on a word of n bytes makes its first 8 n steps (1024 at least)
  // before the first window, and the first window is at least n steps long: what a window
  // costs beyond its steps (a copy of the word, a hash or an index of it)
  // is then paid by as many steps as there are bytes, or more, and a short
  // run on a long word pays none of it. With a step limit, the first
  // window starts by a tenth of it and is at most a quarter of it long;
  // then a loop whose first repeat comes by a quarter of the limit is
  // noticed by the limit: a loop entered at step m and L steps long is
  // noticed in the first window that starts at m or later and is at least
  // 8/7 L long, at most L + an eighth of that window into it.
  uint64_t start = wordlen < Nobound / 8 ? 8 * wordlen : Nobound;
  if (start < Firstwindowcap) start = Firstwindowcap;  // most short runs end by then
  if (start > steplimit / 10) start = steplimit / 10;
  uint64_t w = wordlen > Firstwindowcap ? wordlen : Firstwindowcap;
  if (w > steplimit / 4) w = steplimit / 4;
  if (w == 0) w = 1;
  return {start, w, w / 8 > 0 ? w / 8 : 1};
}

Guardwindow Nextguardwindow(const Guardwindow& w) {
  const uint64_t start = w.Start + w.Length;
  const uint64_t length = w.Length > Nobound / 4 ? w.Length : 2 * w.Length;
  uint64_t most = length / 8;
  if (most > Alonecap) most = Alonecap;
  return {start, length, most > 0 ? most : 1};
}

Guardoutcome Runguarded(const Guardsettings& s) {
  Resetloopguard();
  Guardedrun g = {s.Steplimit,
                  s.Lengthlimit,
                  s.Forward != nullptr ? s.Forward : Makestepsreported,
                  s.Mostgrowth != Nobound ? s.Mostgrowth : Mostgrowth(),
                  0,
                  0,
                  0};
  Kept.Push({0, driver::Growarray<uint8_t>()});  // the start word, at Startptr
  const uint64_t len = s.Startptr == nullptr ? Copywholeword(Startcopy) : s.Startlen;
  Setrunlength(len);
  Guardoutcome out = {Guardend::Ended, 0, 0, len};
  if (len > s.Lengthlimit) return Stopped(g, Guardend::Toolong);
  Keptgap = Firstwindowcap;
  Startptr = s.Startptr != nullptr ? s.Startptr : Startcopy.Ptr;
  Startcnt = len;
  Guardwindow win = Firstguardwindow(s.Steplimit, len);
  // The steps before the first window, as a plain run makes them; the
  // hashes are needed only from there on.
  while (g.Step < win.Start) {
    uint64_t n = win.Start - g.Step;
    const uint64_t room = Lengthroom(g, Runlength());
    if (!Forward(g, n < room ? n : room, out)) return out;
  }
  Choosehashbaseonce();
  // Until a window has shown otherwise, every compare is taken to hash
  // the word, and the first words are run for their lengths first.
  double match = 1;
  bool ishashnow = false;
  bool isalone = false;
  while (Runwindow(g, win, match, ishashnow, isalone, out)) win = Nextguardwindow(win);
  if (g.B == 0) return out;
  // The word after A comes back B - A steps later. Two of the first words
  // are a loop's length apart; so are a word of the loop among them and
  // the first word after them to repeat one, as those are k steps apart.
  uint64_t from, to;
  Findfirstrepeat(g.A, g.B - g.A, isalone, from, to);
  return {Guardend::Loop, to, from, Runlength()};
}

void Endloopguard() {
  Stephash.Release();
  Table.Release();
  Tablecnt = 0;
  for (uint64_t i = 0; i < Kept.Cnt; ++i) Kept[i].Bytes.Release();
  Kept.Release();
  Startcopy.Release();
  Windowword.Release();
  Iswindowcopied = false;
  Windowstep = 0;
  Startptr = nullptr;
  Startcnt = 0;
  Alonelen.Release();
  Alonehash.Release();
  Lentable.Release();
  Hashtable.Release();
  Isalonehashed = false;
  Probe.Release();
}

}  // namespace trace
