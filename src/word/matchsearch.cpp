// The direct scan.
//
// Every rule is searched from the head of the word, but not node by node:
// the search runs in a flat copy of the word, made as far as a search needs
// it, which serves every rule of a step. A search skips through the copy to
// the places where three bytes of the left side all fit, with the library's
// byte search where the last of them is rare and else in blocks that the
// compiler turns into wide comparisons, and compares the whole left side
// only there. Every 16th position the copy notes the node that stands
// there, so that a position found leads back to its node in a few links.
//
// The copy follows the chain node by node where it must; where the 16 nodes
// from a node on are consecutive in the node range (a loaded word is, and
// a rewrite that takes fresh nodes inserts such runs) it checks their links
// and copies their bytes without following a link from one to the next.
//
// In the interpreter's own loop (Followrewrite) the copy is not made again
// for the next step: the rewrite is made in the copy too, as a string
// rewrite would make it, and the rules that could not occur before the
// rewritten occurrence are searched from there on. A rewrite that changes
// the length of the word leaves the nodes noted behind the occurrence at
// other positions: they are noted again as a later search needs them.
#include "word/matchsearch.h"

#include <cstdlib>
#include <cstring>

#include "driver/diagnostics.h"
#include "driver/growarray.h"
#include "driver/heap.h"
#include "driver/requires.h"
#include "word/word_testing.h"
#include "word/wordstore.h"

namespace word {

namespace {

constexpr uint64_t Ckspacing = 16;   // a node noted every Ckspacing positions
constexpr uint64_t Block = 64;       // starts a search tries at a time
constexpr uint64_t Droptail = 4096;  // see Followrewrite

uint8_t* Flatbytes = nullptr;  // the word's first Flatlen bytes
Chlstref* Flatck = nullptr;    // Flatck[k]: node at position Ckspacing * k
uint64_t Flatcap = 0;          // room in Flatbytes, at least Flatlen + Block;
                               // Flatck has room for the positions below it
uint64_t Flatlen = 0;
Chlstref Flatnext = 0;   // node at position Flatlen; 0 past the end
uint64_t Ckvalid = 0;    // the notes below this position are valid
uint64_t Flatgrain = 0;  // bytes an extension copies beyond need
uint64_t Flatreach = 0;  // how far the searches of the step have read

// The last answer of Findstep, which Followrewrite makes in the copy.
const rules::Rule* Lastrule = nullptr;
uint32_t Lastid = 0;       // its number in the list
uint64_t Lastpos = 0;      // position of the occurrence
Chlstref Lastpred = 0;     // node before it, 0 at the head
bool Islastvalid = false;  // Lastrule is the last answer
bool Iscopykept = false;   // the copy is the word, up to Flatlen

// Makes room for at least need bytes in the copy, and for Block bytes
// behind them, which a search may read; bytes that were never copied are 0.
void Growflat(uint64_t need) {
  // Both rooms are powers of two, the bytes' 4096 at least.
  uint64_t cap = Flatcap;
  driver::Growstorage(Flatbytes, Flatlen, cap, need + Block > 4096 ? need + Block : 4096);
  uint64_t ckcap = Flatcap / Ckspacing;
  driver::Growstorage(Flatck, (Ckvalid + Ckspacing - 1) / Ckspacing, ckcap, cap / Ckspacing);
  std::memset(Flatbytes + Flatlen, 0, static_cast<size_t>(cap - Flatlen));
  Flatcap = cap;
}

// Whether the 16 nodes from p on follow each other in the node range: p
// links to p + 1, and so on up to p + 14, which links to p + 15.
inline bool Isrunof16(const Chlstelm* nodes, Chlstref p, uint64_t limit) {
  // Nodes below limit are carved, so all 16 can be read before their links
  // are known.
  if (uint64_t{p} + 16 > limit || nodes[p].Nextptr != p + 1) return false;
  uint32_t stray = 0;  // nonzero when a link leaves the run
  for (uint32_t i = 1; i < 15; ++i) stray |= nodes[p + i].Nextptr ^ (p + 1 + i);
  return stray == 0;
}

// Extends the copy to at least want bytes, or to the end of the word.
void Extendflat(uint64_t want) {
  const Chlstelm* nodes = Nodebase;
  const uint64_t limit = Usednodecnt();
  const bool note = Ckvalid == Flatlen;  // the notes can go on with the copy
  Chlstref p = Flatnext;
  uint64_t len = Flatlen;
  while (len < want && p != 0) {
    uint64_t stop = want - len < 4096 ? want : len + 4096;  // room as it is used
    if (stop + Ckspacing + Block > Flatcap) {
      Flatlen = len;
      if (note) Ckvalid = len;
      Growflat(stop + Ckspacing);
    }
    uint8_t* out = Flatbytes;
    while (len < stop && p != 0) {
      if (len % Ckspacing == 0) {
        if (note) Flatck[len / Ckspacing] = p;
        if (Isrunof16(nodes, p, limit)) {
          for (uint32_t i = 0; i < 16; ++i) out[len + i] = nodes[p + i].Ch;
          len += 16;
          p = nodes[p + 15].Nextptr;
          continue;
        }
      }
      out[len++] = nodes[p].Ch;
      p = nodes[p].Nextptr;
    }
  }
  Flatlen = len;
  Flatnext = p;
  if (note) Ckvalid = len;
}

// What a candidate start must show: three bytes of the left side and
// their offsets in it.
struct Filter {
  uint32_t Mid, Last;
  uint8_t C0, C1, C2;  // the bytes at offsets 0, Mid and Last
};

// The first start s from s on, below stop and not past laststart, where
// the copy holds x[0 .. m), tried in blocks of Block starts; Nopos if none.
// Sets s to where the search stopped. The last block may read up to Block -
// 1 bytes behind the copy (there is room for them, and they are set); its
// candidates there are not taken.
inline uint64_t Findinblocks(const uint8_t* w, const uint8_t* x, uint32_t m, Filter f, uint64_t& s,
                             uint64_t stop, uint64_t laststart) {
  const uint8_t c0 = f.C0, c1 = f.C1, c2 = f.C2;
  for (; s <= laststart && s < stop; s += Block) {
    const uint8_t* a = w + s;
    const uint8_t* b = a + f.Mid;
    const uint8_t* c = a + f.Last;
    uint8_t any = 0;  // a loop without exits, which the compiler widens
    for (uint64_t k = 0; k < Block; ++k) {
      any |= static_cast<uint8_t>((a[k] == c0) & (b[k] == c1) & (c[k] == c2));
    }
    if (any != 0) {
      const uint64_t kend = laststart - s < Block ? laststart - s + 1 : Block;
      for (uint64_t k = 0; k < kend; ++k) {
        if (a[k] == c0 && b[k] == c1 && c[k] == c2 && std::memcmp(a + k, x, m) == 0) {
          return s + k;
        }
      }
    }
  }
  return Nopos;
}

// The leftmost start s in [from, end - m] where the copy holds x[0 .. m),
// or Nopos. REQUIRES: m >= 1, end <= Flatlen.
uint64_t Findinflat(const uint8_t* x, uint32_t m, uint64_t from, uint64_t end) {
  Requires(m >= 1 && end <= Flatlen);
  if (end < from || end - from < m) return Nopos;
  const uint8_t* w = Flatbytes;
  const uint64_t laststart = end - m;
  if (m == 1) {
    const void* hit = std::memchr(w + from, x[0], static_cast<size_t>(end - from));
    return hit != nullptr ? static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - w) : Nopos;
  }
  // Three bytes that every candidate must show: the first, the last one
  // that differs from it and, between them, one that differs from both,
  // looked for among the last and the first 64 bytes (else the last byte
  // and the middle one). Bytes that differ are less likely to be common all
  // three.
  Filter f;
  f.Last = m - 1;
  while (f.Last > 1 && f.Last + 64 > m && x[f.Last] == x[0]) --f.Last;
  if (x[f.Last] == x[0]) f.Last = m - 1;
  f.Mid = 1;
  while (f.Mid < f.Last && f.Mid < 64 && (x[f.Mid] == x[0] || x[f.Mid] == x[f.Last])) ++f.Mid;
  if (f.Mid >= f.Last || x[f.Mid] == x[0] || x[f.Mid] == x[f.Last]) f.Mid = m / 2;
  f.C0 = x[0];
  f.C1 = x[f.Mid];
  f.C2 = x[f.Last];
  uint64_t s = from;
  // Where the last of the three bytes is rare, the library's byte search
  // skips to it faster than the blocks go. It is tried on long stretches
  // only, and after Densecnt candidates in a row that lay less than
  // Densegap bytes apart the blocks take over for Densespan starts.
  constexpr uint64_t Densegap = 1024;
  constexpr uint32_t Densecnt = 2;
  constexpr uint64_t Densespan = 16384;
  if (laststart - s < Densegap) return Findinblocks(w, x, m, f, s, Nopos, laststart);
  uint32_t densecnt = 0;
  while (s <= laststart) {
    if (densecnt == Densecnt) {
      const uint64_t found = Findinblocks(w, x, m, f, s, s + Densespan, laststart);
      if (found != Nopos) return found;
      densecnt = 0;
      continue;
    }
    const void* hit = std::memchr(w + s + f.Last, f.C2, static_cast<size_t>(laststart - s + 1));
    if (hit == nullptr) return Nopos;
    const uint64_t cand = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - w) - f.Last;
    if (w[cand] == f.C0 && w[cand + f.Mid] == f.C1 && std::memcmp(w + cand, x, m) == 0) {
      return cand;
    }
    densecnt = cand - s < Densegap ? densecnt + 1 : 0;
    s = cand + 1;
  }
  return Nopos;
}

// The leftmost occurrence of x[0 .. m) that starts at from or later,
// extending the copy as far as the search needs; Nopos if there is none.
uint64_t Searchflat(const uint8_t* x, uint32_t m, uint64_t from) {
  uint64_t at = from;  // first start not yet ruled out
  for (;;) {
    if (Flatnext != 0 && Flatlen < at + m + Flatgrain) {
      Extendflat(at + m + Flatgrain);
      if (Flatgrain < (uint64_t{1} << 20)) Flatgrain *= 2;
    }
    const uint64_t found = Findinflat(x, m, at, Flatlen);
    const uint64_t reach = found != Nopos ? found + m : Flatlen;
    if (reach > Flatreach) Flatreach = reach;
    if (found != Nopos || Flatnext == 0) return found;
    if (Flatlen - at >= m) at = Flatlen - m + 1;
  }
}

// The node at position q of the copy. REQUIRES: q < Flatlen.
Chlstref Nodeat(uint64_t q) {
  Requires(q < Flatlen);
  const Chlstelm* nodes = Nodebase;
  if (q < Ckvalid) {
    Chlstref p = Flatck[q / Ckspacing];
    for (uint64_t k = q % Ckspacing; k != 0; --k) p = nodes[p].Nextptr;
    return p;
  }
  // Note the nodes from the last valid note on, up to q.
  uint64_t c = 0;
  Chlstref p = Fstchlstelmptr;
  if (Ckvalid != 0) {
    c = (Ckvalid - 1) / Ckspacing * Ckspacing;
    p = Flatck[c / Ckspacing];
  } else {
    Flatck[0] = p;
  }
  const uint64_t limit = Usednodecnt();
  while (c < q) {
    if (c % Ckspacing == 0 && q - c > 16 && Isrunof16(nodes, p, limit)) {
      p = nodes[p + 15].Nextptr;
      c += 16;
    } else {
      p = nodes[p].Nextptr;
      ++c;
    }
    if (c % Ckspacing == 0) Flatck[c / Ckspacing] = p;
  }
  Ckvalid = q + 1;
  return p;
}

// Starts the copy again from the head of the word, unless it was kept.
void Beginflat() {
  Flatgrain = 64;
  Flatreach = 0;
  if (!Iscopykept) {
    Flatlen = 0;
    Ckvalid = 0;
    Flatnext = Fstchlstelmptr;
  }
}

// Sets m to the occurrence at pos.
void Setmatch(uint64_t pos, Matchpos& m) {
  if (pos == 0) {
    m.Predptr = 0;
    m.Matchptr = Fstchlstelmptr;
  } else {
    m.Predptr = Nodeat(pos - 1);
    m.Matchptr = Nodebase[m.Predptr].Nextptr;
  }
}

// The work of searching one rule, in units of about a nanosecond: a little
// for the rule, and the bytes it went through at a few a unit.
constexpr uint64_t Rulework = 8;
constexpr uint64_t Bytesperunit = 4;

// Findstep and Findstepwithin; budget is null for no bound.
const rules::Rule* Scanstep(Matchpos& m, uint64_t* budget, bool& gaveup) {
  gaveup = false;
  const bool kept = Iscopykept;
  Beginflat();
  Iscopykept = false;
  Islastvalid = false;
  m.Matchptr = 0;
  m.Predptr = 0;
  uint32_t id = 0;
  for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr, ++id) {
    const uint32_t len = r->Leftlen;
    uint64_t pos = 0;
    if (len != 0) {
      // Up to the last answer's rule nothing occurred before that answer,
      // and nothing before it has changed since: an occurrence now reaches
      // into the rewritten part.
      uint64_t from = 0;
      if (kept && id <= Lastid && Lastpos >= len) from = Lastpos - len + 1;
      pos = Searchflat(r->Leftptr, len, from);
      if (budget != nullptr) {
        const uint64_t work = Rulework + ((pos == Nopos ? Flatlen : pos) - from) / Bytesperunit;
        if (work > *budget) {
          *budget = 0;
          gaveup = true;
          return nullptr;
        }
        *budget -= work;
      }
      if (pos == Nopos) continue;
    }
    Setmatch(pos, m);
    Lastrule = r;
    Lastid = id;
    Lastpos = pos;
    Lastpred = m.Predptr;
    Islastvalid = true;
    return r;
  }
  return nullptr;
}

}  // namespace

bool Gotmatchpos(const rules::Rule* r, Matchpos& m) {
  Iscopykept = false;
  Islastvalid = false;
  Beginflat();
  m.Matchptr = 0;
  m.Predptr = 0;
  const uint64_t pos = r->Leftlen == 0 ? 0 : Searchflat(r->Leftptr, r->Leftlen, 0);
  if (pos == Nopos) return false;
  Setmatch(pos, m);
  return true;
}

const rules::Rule* Findstep(Matchpos& m) {
  bool gaveup;
  return Scanstep(m, nullptr, gaveup);
}

const rules::Rule* Findstepwithin(Matchpos& m, uint64_t& budget, bool& gaveup) {
  return Scanstep(m, &budget, gaveup);
}

void Lastanswer(uint32_t& id, uint64_t& pos) {
  id = Lastid;
  pos = Lastpos;
}

void Followrewrite() {
  if (!Islastvalid) return;
  const uint64_t p = Lastpos;
  const uint32_t l = Lastrule->Leftlen;
  const uint32_t rl = Lastrule->Rightlen;
  if (l != rl) {
    // The bytes behind the occurrence move, and the nodes noted there are
    // no longer at their positions. A long stretch of them that no search
    // of the step has read is dropped rather than moved: it costs a string
    // rewrite's move, and it may never be needed again (a word that grows
    // at a point, where every step finds its rule there).
    if (Ckvalid > p) Ckvalid = p;
    const uint64_t tail = Flatlen - p - l;
    if (tail >= Droptail && Flatreach - p - l < Droptail) {
      Flatlen = p;
      if (p + rl + Block > Flatcap) Growflat(p + rl);
      Flatlen = p + rl;
      Chlstref q = Lastpred != 0 ? Nodebase[Lastpred].Nextptr : Fstchlstelmptr;
      for (uint32_t k = 0; k < rl; ++k) q = Nodebase[q].Nextptr;
      Flatnext = q;  // the node behind the new ones
    } else {
      const uint64_t len = Flatlen - l + rl;
      if (len + Block > Flatcap) Growflat(len);
      std::memmove(Flatbytes + p + rl, Flatbytes + p + l, static_cast<size_t>(tail));
      Flatlen = len;
    }
  }
  if (rl != 0) std::memcpy(Flatbytes + p, Lastrule->Rightptr, rl);
  Iscopykept = true;
  Islastvalid = false;
}

void Resetmatchsearch() {
  driver::Freeheapmemory(Flatbytes);
  driver::Freeheapmemory(Flatck);
  Flatbytes = nullptr;
  Flatck = nullptr;
  Flatcap = Flatlen = Ckvalid = 0;
  Flatnext = 0;
  Lastrule = nullptr;
  Islastvalid = Iscopykept = false;
}

}  // namespace word
