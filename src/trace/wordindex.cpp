// The segments are held in a treap keyed implicitly by position: a binary
// tree in position order whose random priorities keep it balanced in
// expectation. Every tree node is one segment and carries the sums of its
// subtree: length, hash and Base^length; a descent by position passes
// O(log n) nodes.
//
// A repair finds the segments that the rewrite can have changed: from the
// one holding the position before the occurrence (its first node is still
// valid, as nothing before the occurrence moved) to the one holding the
// occurrence's last byte. When they are one segment whose length stays in
// bounds, it is rehashed in place and the sums on the path above it are
// made again. Otherwise the run of segments is cut out of the tree, walked
// anew from its first node and cut into fresh segments that are joined
// back in; a run that would give a segment below the lower bound takes in
// a neighbour first.
//
// Sides of one length, the commonest step by far (a swap, a symbol moving
// along the word), change no length: each segment they touch has its hash
// corrected by the bytes that changed, the hash of the word changes by the
// same amount times what the segment is worth there (Base to the number of
// positions after it), and the hash sums of the segment's ancestors are
// only marked stale: they are made again when a later repair or split
// needs them. So a run of such steps within a segment costs O(L) each,
// and the descent itself is skipped while the steps stay in the segment
// found last.
#include "trace/wordindex.h"

#include "driver/growarray.h"
#include "driver/requires.h"
#include "trace/trace_testing.h"
#include "trace/wordhash.h"

namespace trace {

namespace {

constexpr uint32_t Segmin = 32;     // fewer only when the word is shorter
constexpr uint32_t Segtarget = 64;  // fresh segments have 64 to 127 bytes
constexpr uint32_t Segmax = 128;
constexpr uint32_t Lowbits = 10;  // Base^e from two tables: see Basepow

struct Seg {
  word::Chlstref First;  // node at the segment's first position
  uint32_t Len;          // positions, 1 to Segmax
  uint32_t Left;         // subtrees, 0 for none
  uint32_t Right;
  uint32_t Prio;    // above those of both subtrees
  bool Isstale;     // Sumhash is to be made again; so are the parent's
  uint64_t Hash;    // of the segment's bytes
  uint64_t Pow;     // Base^Len
  uint64_t Sumlen;  // of the subtree, this segment included
  uint64_t Sumhash;
  uint64_t Sumpow;
};

// Segs[0] stands for the empty tree: length 0, hash 0, Base^0.
driver::Growarray<Seg> Segs;
driver::Growarray<uint32_t> Freesegs;  // records to use again
driver::Growarray<uint32_t> Path;      // the nodes of the last descent, root first
driver::Growarray<uint32_t> Spine;     // the right spine of a tree being built
bool Ispathvalid = false;              // the tree's shape is as at that descent
uint64_t Pathstart = 0;                // where its segment starts
uint32_t Root = 0;
uint64_t Wordhash = 0;                   // of the whole word, always up to date
uint64_t Lowpowers[1 << Lowbits];        // Base^k
driver::Growarray<uint64_t> Highpowers;  // Base^(k * 2^Lowbits)
uint32_t Priostate = 2463534242u;
uint64_t Madecnt = 0;  // segments made since the index was built

uint32_t Nextprio() {
  Priostate ^= Priostate << 13;
  Priostate ^= Priostate >> 17;
  Priostate ^= Priostate << 5;
  return Priostate;
}

// Base^e, for any e up to the word's length.
uint64_t Basepow(uint64_t e) {
  const uint64_t high = e >> Lowbits;
  while (Highpowers.Cnt <= high) {
    const uint64_t step = Mulmod(Lowpowers[(1 << Lowbits) - 1], Hashbase);
    Highpowers.Push(Highpowers.Cnt == 0 ? 1 : Mulmod(Highpowers[Highpowers.Cnt - 1], step));
  }
  return Mulmod(Lowpowers[e & ((1 << Lowbits) - 1)], Highpowers[high]);
}

void Clean(uint32_t t);

// Makes the sums of t from its segment and its subtrees, which are made
// clean first; t is then clean.
void Pull(uint32_t t) {
  Clean(Segs[t].Left);
  Clean(Segs[t].Right);
  Seg& s = Segs[t];
  const Seg& l = Segs[s.Left];
  const Seg& r = Segs[s.Right];
  s.Sumlen = l.Sumlen + s.Len + r.Sumlen;
  const uint64_t after = Mulmod(s.Pow, r.Sumpow);
  s.Sumhash = Addmod(Addmod(Mulmod(l.Sumhash, after), Mulmod(s.Hash, r.Sumpow)), r.Sumhash);
  s.Sumpow = Mulmod(l.Sumpow, after);
  s.Isstale = false;
}

// Makes every stale hash sum in the subtree t again.
void Clean(uint32_t t) {
  if (t != 0 && Segs[t].Isstale) Pull(t);
}

// The hash of the len bytes from node first on; sets next to the node after
// them.
uint64_t Hashrun(word::Chlstref first, uint32_t len, word::Chlstref& next) {
  const word::Chlstelm* nodes = word::Nodebase;
  uint64_t h = 0;
  word::Chlstref p = first;
  uint32_t i = 0;
  // Four bytes a round: h * B^4 + a * B^3 + b * B^2 + c * B + d, whose
  // products do not wait for one another.
  for (; i + 4 <= len; i += 4) {
    const uint64_t a = uint64_t{nodes[p].Ch} + 1;
    p = nodes[p].Nextptr;
    const uint64_t b = uint64_t{nodes[p].Ch} + 1;
    p = nodes[p].Nextptr;
    const uint64_t c = uint64_t{nodes[p].Ch} + 1;
    p = nodes[p].Nextptr;
    const uint64_t d = uint64_t{nodes[p].Ch} + 1;
    p = nodes[p].Nextptr;
    h = Addmod(Addmod(Mulmod(h, Lowpowers[4]), Mulmod(a, Lowpowers[3])),
               Addmod(Addmod(Mulmod(b, Lowpowers[2]), Mulmod(c, Lowpowers[1])), d));
  }
  for (; i < len; ++i) {
    h = Addmod(Mulmod(h, Hashbase), uint64_t{nodes[p].Ch} + 1);
    p = nodes[p].Nextptr;
  }
  next = p;
  return h;
}

// A segment of len nodes from first; sets next to the node after them.
uint32_t Makeseg(word::Chlstref first, uint32_t len, word::Chlstref& next) {
  uint32_t t;
  if (Freesegs.Cnt > 0) {
    t = Freesegs[--Freesegs.Cnt];
  } else {
    t = static_cast<uint32_t>(Segs.Cnt);
    Segs.Push(Seg{});
  }
  ++Madecnt;
  Seg& s = Segs[t];
  s.First = first;
  s.Len = len;
  s.Left = s.Right = 0;
  s.Prio = Nextprio();
  s.Hash = Hashrun(first, len, next);
  s.Pow = Lowpowers[len];
  Pull(t);
  return t;
}

uint32_t Merge(uint32_t a, uint32_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  if (Segs[a].Prio > Segs[b].Prio) {
    Segs[a].Right = Merge(Segs[a].Right, b);
    Pull(a);
    return a;
  }
  Segs[b].Left = Merge(a, Segs[b].Left);
  Pull(b);
  return b;
}

// Cuts t into the segments that end at or before position p (a) and the
// rest (b).
void Splitbyend(uint32_t t, uint64_t p, uint32_t& a, uint32_t& b) {
  if (t == 0) {
    a = b = 0;
    return;
  }
  const uint64_t end = Segs[Segs[t].Left].Sumlen + Segs[t].Len;
  if (end <= p) {
    uint32_t ra, rb;
    Splitbyend(Segs[t].Right, p - end, ra, rb);
    Segs[t].Right = ra;
    Pull(t);
    a = t;
    b = rb;
  } else {
    uint32_t la, lb;
    Splitbyend(Segs[t].Left, p, la, lb);
    Segs[t].Left = lb;
    Pull(t);
    a = la;
    b = t;
  }
}

// Cuts t into the segments that start before position p (a) and the rest.
void Splitbystart(uint32_t t, uint64_t p, uint32_t& a, uint32_t& b) {
  if (t == 0) {
    a = b = 0;
    return;
  }
  const uint64_t start = Segs[Segs[t].Left].Sumlen;
  if (start < p) {
    const uint64_t end = start + Segs[t].Len;
    uint32_t ra, rb;
    Splitbystart(Segs[t].Right, p > end ? p - end : 0, ra, rb);
    Segs[t].Right = ra;
    Pull(t);
    a = t;
    b = rb;
  } else {
    uint32_t la, lb;
    Splitbystart(Segs[t].Left, p, la, lb);
    Segs[t].Left = lb;
    Pull(t);
    a = la;
    b = t;
  }
}

// Puts every record of the tree t on the free list.
void Freetree(uint32_t t) {
  while (t != 0) {
    Freetree(Segs[t].Left);
    Freesegs.Push(t);
    t = Segs[t].Right;
  }
}

uint32_t Leftmost(uint32_t t) {
  while (Segs[t].Left != 0) t = Segs[t].Left;
  return t;
}

uint32_t Rightmost(uint32_t t) {
  while (Segs[t].Right != 0) t = Segs[t].Right;
  return t;
}

// A tree of fresh segments over the n nodes from first: n / 64 of them of
// as equal length as can be (one when n is below 128). Built in O(n) from
// left to right on a stack of the tree's right spine: a segment takes the
// segments it outranks off the spine as its left subtree; a segment taken
// off is complete and gets its sums.
uint32_t Buildrun(word::Chlstref first, uint64_t n) {
  if (n == 0) return 0;
  uint64_t cnt = n / Segtarget;
  if (cnt == 0) cnt = 1;
  const uint64_t base = n / cnt;
  const uint64_t longer = n % cnt;  // the first ones have a byte more
  Spine.Cnt = 0;
  word::Chlstref p = first;
  for (uint64_t i = 0; i < cnt; ++i) {
    const uint32_t len = static_cast<uint32_t>(base + (i < longer ? 1 : 0));
    const uint32_t t = Makeseg(p, len, p);
    uint32_t below = 0;
    while (Spine.Cnt > 0 && Segs[Spine[Spine.Cnt - 1]].Prio < Segs[t].Prio) {
      below = Spine[--Spine.Cnt];
      Pull(below);
    }
    Segs[t].Left = below;
    if (Spine.Cnt > 0) Segs[Spine[Spine.Cnt - 1]].Right = t;
    Spine.Push(t);
  }
  while (Spine.Cnt > 1) Pull(Spine[--Spine.Cnt]);
  Pull(Spine[0]);
  return Spine[0];
}

// The segment that holds position pos; sets start to its first position.
// REQUIRES: pos < the tree's length.
uint32_t Findseg(uint64_t pos, uint64_t& start, bool isrecorded) {
  Requires(pos < Indexedlength());
  if (isrecorded) Path.Cnt = 0;
  uint32_t t = Root;
  uint64_t base = 0;
  for (;;) {
    if (isrecorded) Path.Push(t);
    const Seg& s = Segs[t];
    const uint64_t left = Segs[s.Left].Sumlen;
    if (pos < base + left) {
      t = s.Left;
    } else if (pos < base + left + s.Len) {
      start = base + left;
      return t;
    } else {
      base += left + s.Len;
      t = s.Right;
    }
  }
}

// The segment that holds pos, with the path to it in Path; the last one
// found when it holds pos and the tree kept its shape.
uint32_t Findsegcached(uint64_t pos, uint64_t& start) {
  if (Ispathvalid) {
    const uint32_t t = Path[Path.Cnt - 1];
    if (pos >= Pathstart && pos < Pathstart + Segs[t].Len) {
      start = Pathstart;
      return t;
    }
  }
  const uint32_t t = Findseg(pos, start, true);
  Pathstart = start;
  Ispathvalid = true;
  return t;
}

// Makes the sums again along the recorded path, from below.
void Pullpath() {
  for (uint64_t i = Path.Cnt; i > 0; --i) Pull(Path[i - 1]);
}

// Marks the hash sums on the recorded path stale, from below; above a
// stale node they are stale already.
void Stalepath() {
  for (uint64_t i = Path.Cnt; i > 0 && !Segs[Path[i - 1]].Isstale; --i) {
    Segs[Path[i - 1]].Isstale = true;
  }
}

}  // namespace

void Buildwordindex() {
  Dropwordindex();
  Segs.Push(Seg{0, 0, 0, 0, 0, false, 0, 1, 0, 0, 1});
  Lowpowers[0] = 1;
  for (uint32_t k = 1; k < (1 << Lowbits); ++k) {
    Lowpowers[k] = Mulmod(Lowpowers[k - 1], Hashbase);
  }
  uint64_t n = 0;
  for (word::Chlstref p = word::Fstchlstelmptr; p != 0; p = word::Nodebase[p].Nextptr) ++n;
  Segs.Reserve(n / Segtarget + 2);
  Root = Buildrun(word::Fstchlstelmptr, n);
  Wordhash = Segs[Root].Sumhash;
  Madecnt = 0;
}

void Repairwordindex(uint64_t pos, const rules::Rule* r) {
  const uint32_t l = r->Leftlen;
  const uint32_t rl = r->Rightlen;
  const uint64_t oldlen = Segs[Root].Sumlen;
  if (l == rl) {
    // Only bytes changed: correct the hashes by what each is now worth,
    // segment by segment (a swap may straddle two).
    for (uint32_t j = 0; j < l;) {
      uint64_t start;
      const uint32_t t = Findsegcached(pos + j, start);
      Seg& s = Segs[t];
      const uint64_t top = start + s.Len - 1;
      uint64_t delta = 0;
      for (; j < l && pos + j <= top; ++j) {
        const uint64_t now = r->Rightptr[j], was = r->Leftptr[j];
        if (now == was) continue;
        const uint64_t diff = now > was ? now - was : Hashprime - (was - now);
        delta = Addmod(delta, Mulmod(diff, Lowpowers[top - (pos + j)]));
      }
      s.Hash = Addmod(s.Hash, delta);
      Wordhash = Addmod(Wordhash, Mulmod(delta, Basepow(oldlen - top - 1)));
      Stalepath();
    }
    return;
  }
  // The positions whose segments can have changed: lo to hi - 1.
  const uint64_t lo = pos > 0 ? pos - 1 : 0;
  const uint64_t hi = pos + l > lo + 1 ? pos + l : lo + 1;
  if (oldlen > 0) {
    uint64_t start;
    const uint32_t t = Findsegcached(lo, start);
    Seg& s = Segs[t];
    const uint64_t newlen = s.Len + uint64_t{rl} - l;
    if (hi <= start + s.Len && newlen >= Segmin && newlen <= Segmax) {
      // The segment is its bytes before the occurrence, the side, and the
      // bytes after: only those before need reading.
      if (start == pos) s.First = word::Fstchlstelmptr;  // the head changed
      const uint64_t before = pos - start;
      const uint64_t after = s.Len - before - l;
      word::Chlstref next;
      const uint64_t hbefore = Hashrun(s.First, static_cast<uint32_t>(before), next);
      uint64_t pw;
      const uint64_t hleft = Hashbytes(r->Leftptr, l, pw);
      const uint64_t hright = Hashbytes(r->Rightptr, rl, pw);
      const uint64_t shift = Submod(Lowpowers[rl + after], Lowpowers[l + after]);
      s.Hash = Addmod(Addmod(s.Hash, Mulmod(hbefore, shift)),
                      Mulmod(Submod(hright, hleft), Lowpowers[after]));
      s.Len = static_cast<uint32_t>(newlen);
      s.Pow = Lowpowers[s.Len];
      Pullpath();  // the path stays: only positions after the segment moved
      Wordhash = Segs[Root].Sumhash;
      return;
    }
  }
  Ispathvalid = false;
  uint32_t before, rest, mid, after;
  Splitbyend(Root, lo, before, rest);
  uint64_t start = Segs[before].Sumlen;  // where rest begins
  Splitbystart(rest, hi - start, mid, after);
  uint64_t n = Segs[mid].Sumlen + rl - l;
  word::Chlstref first = word::Fstchlstelmptr;
  if (start < pos) first = Segs[Leftmost(mid)].First;
  Freetree(mid);
  if (n < Segmin && after != 0) {  // take in the next segment
    uint32_t next;
    Splitbyend(after, Segs[Leftmost(after)].Len, next, after);
    n += Segs[next].Sumlen;
    Freetree(next);
  } else if (n < Segmin && before != 0) {  // or the one before
    const uint32_t last = Rightmost(before);
    uint32_t prev;
    first = Segs[last].First;
    Splitbystart(before, start - Segs[last].Len, before, prev);
    start -= Segs[prev].Sumlen;
    n += Segs[prev].Sumlen;
    Freetree(prev);
  }
  Root = Merge(Merge(before, Buildrun(first, n)), after);
  Clean(Root);
  Wordhash = Segs[Root].Sumhash;
}

word::Chlstref Nodeatpos(uint64_t pos) {
  Requires(pos < Indexedlength());
  uint64_t start;
  const uint32_t t = Findseg(pos, start, false);
  word::Chlstref p = Segs[t].First;
  for (uint64_t i = start; i < pos; ++i) p = word::Nodebase[p].Nextptr;
  return p;
}

uint64_t Indexedlength() { return Segs.Cnt > 0 ? Segs[Root].Sumlen : 0; }

uint64_t Indexedhash() { return Segs.Cnt > 0 ? Wordhash : 0; }

void Dropwordindex() {
  Segs.Release();
  Freesegs.Release();
  Path.Release();
  Spine.Release();
  Highpowers.Release();
  Ispathvalid = false;
  Root = 0;
  Wordhash = 0;
}

namespace {

// The sums of the subtree t made from its segments alone, compared with
// those it holds where they are not stale; a stale node's parent must be
// stale too.
bool Checksums(uint32_t t, bool isparentstale, uint64_t& len, uint64_t& hash, uint64_t& pow) {
  if (t == 0) {
    len = 0;
    hash = 0;
    pow = 1;
    return true;
  }
  const Seg& s = Segs[t];
  uint64_t ll, lh, lp, rl, rh, rp;
  const bool leftok = Checksums(s.Left, s.Isstale, ll, lh, lp);
  const bool rightok = Checksums(s.Right, s.Isstale, rl, rh, rp);
  bool ok = leftok && rightok;
  len = ll + s.Len + rl;
  hash = Addmod(Mulmod(Addmod(Mulmod(lh, s.Pow), s.Hash), rp), rh);
  pow = Mulmod(Mulmod(lp, s.Pow), rp);
  ok = ok && (!s.Isstale || isparentstale || t == Root);
  ok = ok && (s.Left == 0 || Segs[s.Left].Prio <= s.Prio) &&
       (s.Right == 0 || Segs[s.Right].Prio <= s.Prio);
  return ok && s.Sumlen == len && s.Sumpow == pow && (s.Isstale || s.Sumhash == hash);
}

}  // namespace

bool Wordindexconsistent() {
  // The segments in position order, from the tree.
  driver::Growarray<uint32_t> order;
  driver::Growarray<uint32_t> stack;
  for (uint32_t t = Root; t != 0 || stack.Cnt > 0;) {
    if (t != 0) {
      stack.Push(t);
      t = Segs[t].Left;
    } else {
      t = stack[--stack.Cnt];
      order.Push(t);
      t = Segs[t].Right;
    }
  }
  bool ok = true;
  word::Chlstref p = word::Fstchlstelmptr;
  uint64_t total = 0;
  for (uint64_t i = 0; i < order.Cnt && ok; ++i) {
    const Seg& s = Segs[order[i]];
    ok = s.First == p && s.Len >= 1 && s.Len <= Segmax;
    uint64_t pw;
    uint8_t bytes[Segmax];
    for (uint32_t j = 0; j < s.Len && ok; ++j) {
      ok = p != 0;
      if (!ok) break;
      bytes[j] = word::Nodebase[p].Ch;
      p = word::Nodebase[p].Nextptr;
    }
    if (!ok) break;
    ok = Hashbytes(bytes, s.Len, pw) == s.Hash && pw == s.Pow;
    total += s.Len;
  }
  ok = ok && p == 0;
  // Below the lower bound only when the word is that short.
  for (uint64_t i = 0; i < order.Cnt && ok; ++i) {
    ok = Segs[order[i]].Len >= Segmin || total < Segmin;
  }
  uint64_t len = 0, hash = 0, pow = 1;
  ok = ok && Checksums(Root, false, len, hash, pow);
  ok = ok && Indexedlength() == total && Indexedhash() == hash;
  order.Release();
  stack.Release();
  return ok;
}

uint64_t Wordindexmadecnt() { return Madecnt; }

uint64_t Wordindexsegcnt() {
  uint64_t n = 0;
  driver::Growarray<uint32_t> stack;
  if (Root != 0) stack.Push(Root);
  while (stack.Cnt > 0) {
    const uint32_t t = stack[--stack.Cnt];
    ++n;
    if (Segs[t].Left != 0) stack.Push(Segs[t].Left);
    if (Segs[t].Right != 0) stack.Push(Segs[t].Right);
  }
  stack.Release();
  return n;
}

}  // namespace trace
