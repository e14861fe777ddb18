// Incremental step search.
//
// The left sides of the rules form one automaton (a deterministic
// Aho-Corasick machine over byte classes). Walking the word from the head,
// it reports at every node the lowest rule number among the left sides that
// end there. The answer of a step is the lowest rule number that occurs at
// all, at the first place it occurs; the walk keeps "records": the reports
// whose rule number is lower than every report before them. The last record
// is the answer once nothing still unread can hold a lower number.
//
// After the answer has been rewritten at position s, nothing before s has
// changed: the records that ended before s stay, and the walk resumes at s
// with the automaton state it had there. Occurrences that start before s+R
// (R the length of the right side) may be new; they all end before
// s + R + Maxleft - 1. Beyond that lie old occurrences: those the last walk
// reported after its answer, none below the lowest of them (Postmin), and
// those it did not reach, bounded as it knew them. The walk keeps these
// bounds as a stack of segments of the unread word, each with the lowest
// rule number that can end in it, the nearest segment on top and lowest,
// and stops as soon as its last record is not above the bound on top.
//
// The chain is singly linked, so the walk keeps the nodes and automaton
// states of the positions it passed in a ring, each entry tagged with its
// position, and every record keeps a copy of the entries just before it, to
// resume there later should the ring have lost them. Where neither holds
// what a record needs, the walk goes back to a checkpoint (one every
// Ckinterval positions, and the head) and reads forward again. An entry for a
// position below the walk's is valid when its tag matches: every rewrite
// resumes the walk at its own position, so the walk has passed every such
// position since the last rewrite before it.
#include "word/stepsearch.h"

#include <cstdlib>
#include <cstring>

#include "driver/heap.h"
#include "word/rewrite.h"
#include "word/wordstore.h"

namespace word {

namespace {

constexpr uint32_t None = 0xffffffffu;  // no rule; above every rule number
constexpr uint64_t Nopos = ~uint64_t{0};

// Limits beyond which the rule set is searched by the direct scan.
constexpr uint64_t Maxtablebytes = uint64_t{256} << 20;
constexpr uint32_t Maxleftlimit = 1u << 16;

struct Ringelm {
  uint64_t Pos;   // the position this entry is for
  Chlstref Node;  // the node at that position
  uint32_t Row;   // automaton row before the node was read
};

struct Record {
  uint32_t Id;        // rule number
  Chlstref Matchptr;  // first node of the occurrence
  Chlstref Predptr;   // node before it, 0 at the head
  uint32_t Row;       // automaton row before the first node
  uint64_t Start;     // position of the first node
  uint64_t End;       // position of the last node
  uint64_t Snapfirst; // position of the first node copied in the snapshot
  bool Snapdone;      // the copy has been taken; until then the ring holds it
};

// The automaton: rows of Rowhead + Classcnt words; word 0 of a row is the
// lowest rule number ending in that state (None if none), word 1 the length
// of its left side, word Rowhead + c the row of the next state on a byte of
// class c. Row offsets stand for states.
constexpr uint32_t Rowhead = 2;
uint32_t* Table = nullptr;
uint32_t Classcnt = 0;
uint32_t Classof[256];
bool Bytecolumns = false;  // every byte is a class of its own
constexpr uint64_t Maxbytecolumnsbytes = uint64_t{256} << 10;

const rules::Rule** Rulebyid = nullptr;  // rules of the automaton, by number
uint32_t* Leftlenbyid = nullptr;         // their left and right lengths
uint32_t* Rightlenbyid = nullptr;
uint32_t Emptyid = None;   // number of the first rule with an empty left side
uint32_t Maxleft = 0;      // longest left side in the automaton

Ringelm* Ring = nullptr;
uint64_t Ringmask = 0;

// Checkpoints of the walk, by ascending position; the first is the head.
struct Checkpoint {
  uint64_t Pos;
  Chlstref Prevnode;  // node at Pos - 1, 0 at the head
  uint32_t Row;       // automaton row before position Pos
};
Checkpoint* Checkpoints = nullptr;
uint64_t Ckcnt = 0;
uint64_t Ckcap = 0;
uint64_t Ckinterval = 0;  // a power of two
Record* Records = nullptr;
Ringelm* Snapshots = nullptr;  // Snapsize entries per record slot
uint64_t Snapsize = 0;

// The unread word as segments: a segment ends (exclusive) at End +
// Globalshift, and no occurrence ending in it has a rule number below Bound.
// The bottom one ends at Neverend + Globalshift, beyond any word. Bounds
// rise strictly from the top (Segs[Segcnt - 1]) to the bottom, so the top
// one bounds everything unread, and there are at most as many segments as
// rule numbers plus two.
struct Segment {
  uint64_t End;
  uint32_t Bound;
};
Segment* Segs = nullptr;

// The walk: where it is, what it has found, what it knows of the rest.
struct Walkstate {
  uint64_t Pos;          // position of Nextnode
  Chlstref Prevnode;     // node at Pos - 1, 0 at the head
  Chlstref Nextnode;     // next node to read, 0 at the end
  uint32_t Row;          // automaton row before Nextnode
  uint32_t Lastid;       // rule number of the last record
  uint32_t Postmin;      // lowest report since the last record
  uint32_t Reccnt;       // records kept
  uint32_t Segcnt;       // segments of the unread word
  uint64_t Globalshift;  // added to every segment's End, wrapping
  // The walk takes the copies of pending records before it writes here,
  // which would overwrite the ring entry of the first position one of them
  // needs.
  uint64_t Snapdeadline;
};
Walkstate W = {0, 0, 0, 0, None, None, 0, 0, 0, Nopos};

constexpr uint64_t Neverend = uint64_t{1} << 62;

// Puts a segment ending at end in front of the others. One whose bound is
// not below the top's adds nothing: the top's range just grows forward.
void Pushsegment(uint64_t end, uint32_t bound) {
  if (bound >= Segs[W.Segcnt - 1].Bound) return;
  Segs[W.Segcnt++] = {end - W.Globalshift, bound};
}

// What the last step did: rewrote the last record, rewrote an empty left
// side at the head, or nothing (none applied, or no step yet).
enum class Pending : uint8_t { Nothing, Record, Empty };
Pending Lastanswer = Pending::Nothing;
Matchpos Laststepptr;  // where it did so

uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

// The node after n. Guessing n + 1, which words often run through, gained
// nothing measurable: the walk is not waiting for the link.
inline Chlstref Follow(const Chlstelm* nodes, Chlstref n) { return nodes[n].Nextptr; }

// At most this many checkpoints are kept; beyond, every other one goes and
// the interval doubles, so that they cost little next to a long word.
constexpr uint64_t Ckmaxcnt = 1 << 14;

void Pushcheckpoint(uint64_t pos, Chlstref prev, uint32_t row) {
  if (Ckcnt == Ckcap && Ckcap >= Ckmaxcnt) {
    uint64_t kept = 0;
    for (uint64_t i = 0; i < Ckcnt; i += 2) Checkpoints[kept++] = Checkpoints[i];
    Ckcnt = kept;
    Ckinterval *= 2;
  }
  if (Ckcnt == Ckcap) {
    uint64_t cap = Ckcap * 2;
    auto* grown = static_cast<Checkpoint*>(driver::Getheapmemory(cap * sizeof(Checkpoint)));
    std::memcpy(grown, Checkpoints, Ckcnt * sizeof(Checkpoint));
    std::free(Checkpoints);
    Checkpoints = grown;
    Ckcap = cap;
  }
  Checkpoints[Ckcnt++] = {pos, prev, row};
}

// Puts the walk at position pos, with prev the node before it and row the
// automaton row there; records that end at or after pos are dropped.
void Continuefrom(uint64_t pos, Chlstref prev, uint32_t row) {
  while (W.Reccnt > 0 && Records[W.Reccnt - 1].End >= pos) --W.Reccnt;
  W.Lastid = W.Reccnt > 0 ? Records[W.Reccnt - 1].Id : None;
  W.Postmin = W.Lastid;  // reports after that record are not below it
  W.Pos = pos;
  W.Row = row;
  W.Prevnode = prev;
  W.Nextnode = prev != 0 ? Nodebase[prev].Nextptr : Fstchlstelmptr;
}

void Restartwalk() {
  W.Snapdeadline = Nopos;
  Ckcnt = 0;
  Pushcheckpoint(0, 0, 0);
  Continuefrom(0, 0, 0);
  W.Globalshift = 0;
  W.Segcnt = 1;
  Segs[0] = {Neverend, 0};  // nothing is known of the word yet
}

// Builds the automaton for rules 0 .. cnt - 1. Returns false when it would
// be too large.
bool Buildautomaton(uint32_t cnt) {
  bool used[256] = {};
  uint64_t states = 1;
  for (uint32_t id = 0; id < cnt; ++id) {
    const rules::Rule* r = Rulebyid[id];
    states += r->Leftlen;
    for (uint32_t j = 0; j < r->Leftlen; ++j) used[r->Leftptr[j]] = true;
  }
  Classcnt = 1;
  for (int b = 0; b < 256; ++b) Classof[b] = used[b] ? Classcnt++ : 0;
  // A small automaton gets a column for every byte, which spares the walk
  // the lookup of the class.
  Bytecolumns = states * (Rowhead + 256) * 4 <= Maxbytecolumnsbytes;
  if (Bytecolumns) {
    Classcnt = 256;
    for (int b = 0; b < 256; ++b) Classof[b] = b;
  }
  const uint64_t stride = Rowhead + Classcnt;
  if (states * stride * 4 > Maxtablebytes || states * stride >= None) return false;
  size_t words = static_cast<size_t>(states * stride);
  Table = static_cast<uint32_t*>(driver::Getheapmemory(words * 4));
  std::memset(Table, 0, words * 4);

  // The trie; a missing child is 0, as no edge leads back to the root.
  uint32_t rows = 1;
  Table[0] = None;
  for (uint32_t id = 0; id < cnt; ++id) {
    const rules::Rule* r = Rulebyid[id];
    uint32_t row = 0;
    for (uint32_t j = 0; j < r->Leftlen; ++j) {
      uint32_t& next = Table[row + Rowhead + Classof[r->Leftptr[j]]];
      if (next == 0) {
        next = static_cast<uint32_t>(rows * stride);
        Table[next] = None;
        ++rows;
      }
      row = next;
    }
    if (id < Table[row]) {  // the first of equal left sides
      Table[row] = id;
      Table[row + 1] = r->Leftlen;
    }
  }

  // Failure links in breadth-first order make the trie a full automaton.
  auto* fail = static_cast<uint32_t*>(driver::Getheapmemory(rows * sizeof(uint32_t)));
  auto* queue = static_cast<uint32_t*>(driver::Getheapmemory(rows * sizeof(uint32_t)));
  uint32_t head = 0, tail = 0;
  for (uint32_t c = 0; c < Classcnt; ++c) {
    uint32_t child = Table[Rowhead + c];
    if (child != 0) {
      fail[child / stride] = 0;
      queue[tail++] = child;
    }
  }
  while (head < tail) {
    uint32_t row = queue[head++];
    uint32_t f = fail[row / stride];
    if (Table[f] < Table[row]) {  // a shorter left side ends here too
      Table[row] = Table[f];
      Table[row + 1] = Table[f + 1];
    }
    for (uint32_t c = 0; c < Classcnt; ++c) {
      uint32_t& child = Table[row + Rowhead + c];
      if (child != 0) {
        fail[child / stride] = Table[f + Rowhead + c];
        queue[tail++] = child;
      } else {
        child = Table[f + Rowhead + c];
      }
    }
  }
  std::free(fail);
  std::free(queue);
  return true;
}

bool Inring(uint64_t pos) { return Ring[pos & Ringmask].Pos == pos; }

// Where an occurrence starting at start lies: its first node, the node
// before and the automaton row before it, from the ring (the head needs
// none). Returns false when the ring has lost them.
inline bool Locate(const Ringelm* ring, uint64_t ringmask, uint64_t start, Chlstref& match,
                   Chlstref& pred, uint32_t& row) {
  if (__builtin_expect(start == 0, 0)) {
    match = Fstchlstelmptr;
    pred = 0;
    row = 0;
    return true;
  }
  const Ringelm& at = ring[start & ringmask];
  const Ringelm& before = ring[(start - 1) & ringmask];
  if (at.Pos != start || before.Pos != start - 1) return false;
  match = at.Node;
  pred = before.Node;
  row = at.Row;
  return true;
}

// Pushes a record of rule id whose occurrence starts at start; the walk
// must take its copy of the ring before reaching the deadline.
inline void Keeprecord(Record* records, uint32_t& reccnt, uint64_t& snapdeadline, uint32_t id,
                       Chlstref match, Chlstref pred, uint32_t row, uint64_t start) {
  Record& rec = records[reccnt++];
  rec.Matchptr = match;
  rec.Predptr = pred;
  rec.Row = row;
  rec.Id = id;
  rec.Start = start;
  rec.End = start + Leftlenbyid[id] - 1;
  // The copy is taken only when the ring is about to lose it.
  const uint64_t first = start > Snapsize ? start - Snapsize : 0;
  rec.Snapfirst = first;
  rec.Snapdone = false;
  if (first + Ringmask + 1 < snapdeadline) snapdeadline = first + Ringmask + 1;
}

// Takes the copies of all records that have none yet; entries carry tags.
void Takesnapshots() {
  for (uint32_t i = 0; i < W.Reccnt; ++i) {
    Record& rec = Records[i];
    if (rec.Snapdone) continue;
    Ringelm* snap = Snapshots + i * Snapsize;
    for (uint64_t p = rec.Snapfirst; p < rec.Start; ++p) {
      snap[p - rec.Snapfirst] = Ring[p & Ringmask];
    }
    rec.Snapdone = true;
  }
  W.Snapdeadline = Nopos;
}

// Goes back to the last checkpoint at or before position pos and walks on
// from there: what lies between is unchanged, and the walk refills the ring.
void Gobackbefore(uint64_t pos) {
  uint64_t i = Ckcnt - 1;
  while (Checkpoints[i].Pos > pos) --i;  // the head is at 0
  const Checkpoint ck = Checkpoints[i];
  Pushsegment(W.Pos, 0);  // walked before, but the records there are dropped
  Continuefrom(ck.Pos, ck.Prevnode, ck.Row);
}

// Entries the ring has lost since rec was made come back from its copy.
void Restorering(const Record& rec) {
  const Ringelm* snap = Snapshots + (&rec - Records) * Snapsize;
  for (uint64_t p = rec.Start; p > rec.Snapfirst && !Inring(p - 1);) {
    --p;
    const Ringelm& e = snap[p - rec.Snapfirst];
    if (e.Pos != p) break;
    Ring[p & Ringmask] = e;
  }
}

}  // namespace

uint64_t Stepsearchringsize = 1024;

bool Beginstepsearch() {
  Endstepsearch();
  uint32_t cnt = 0;
  Emptyid = None;
  for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) {
    if (r->Leftlen == 0) {
      Emptyid = cnt;
      break;
    }
    ++cnt;
  }
  Rulebyid = static_cast<const rules::Rule**>(
      driver::Getheapmemory((cnt + 1) * sizeof(rules::Rule*)));
  Leftlenbyid = static_cast<uint32_t*>(driver::Getheapmemory((cnt + 1) * sizeof(uint32_t)));
  Rightlenbyid = static_cast<uint32_t*>(driver::Getheapmemory((cnt + 1) * sizeof(uint32_t)));
  Maxleft = 0;
  const rules::Rule* r = rules::Fstruleptr;
  for (uint32_t id = 0; id < cnt; ++id, r = r->Nextptr) {
    Rulebyid[id] = r;
    Leftlenbyid[id] = r->Leftlen;
    Rightlenbyid[id] = r->Rightlen;
    if (r->Leftlen > Maxleft) Maxleft = r->Leftlen;
  }
  Rulebyid[cnt] = r;  // the rule with the empty left side, if any
  Leftlenbyid[cnt] = 0;
  Rightlenbyid[cnt] = r != nullptr ? r->Rightlen : 0;
  if (Maxleft > Maxleftlimit) return false;
  Snapsize = 2 * uint64_t{Maxleft};
  if ((uint64_t{cnt} + 1) * Snapsize * sizeof(Ringelm) > Maxtablebytes) return false;
  if (!Buildautomaton(cnt)) return false;

  uint64_t ringsize = Stepsearchringsize;
  while (ringsize < 4 * uint64_t{Maxleft} + 4) ringsize *= 2;
  Ring = static_cast<Ringelm*>(driver::Getheapmemory(ringsize * sizeof(Ringelm)));
  Ringmask = ringsize - 1;
  for (uint64_t i = 0; i < ringsize; ++i) Ring[i].Pos = Nopos;
  Ckinterval = ringsize / 2;
  Ckcap = 64;
  Checkpoints = static_cast<Checkpoint*>(driver::Getheapmemory(Ckcap * sizeof(Checkpoint)));
  Records = static_cast<Record*>(driver::Getheapmemory((cnt + 1) * sizeof(Record)));
  Segs = static_cast<Segment*>(driver::Getheapmemory((cnt + 4) * sizeof(Segment)));
  Snapshots = static_cast<Ringelm*>(
      driver::Getheapmemory(((cnt + 1) * Snapsize + 1) * sizeof(Ringelm)));
  Lastanswer = Pending::Nothing;
  Restartwalk();
  return true;
}

namespace {

// Steps of rule 0, when its sides are of one length and it does not end
// the run, made from the walk's state in W. The first rewrites its
// occurrence at start (first node match, automaton row row before it; the
// ring holds the node before it), which the caller has found to be the
// answer, with the segment on top ending after the dirty part of the word
// (where the rewrite can have made occurrences end: up to start + length +
// Maxleft - 1). After each rewrite the walk resumes at its start and goes
// on within the top segment, where the bound is 0 (so only rule 0 is an
// answer at once); another step follows when it finds rule 0 under the
// same conditions and fewer than maxsteps steps have been made. Anything
// else leaves the walk, in W, before a node it has not read, or with a
// record of rule 0 kept as its last; the caller goes on from there.
// Returns the steps made.
template <bool Bytewide>
[[gnu::noinline]] uint64_t Runquicksteps(uint64_t maxsteps, Chlstref match, uint32_t row,
                                         uint64_t start) {
  Chlstelm* const nodes = Nodebase;  // equal-length rewrites make no nodes
  const uint32_t* const table = Table;
  Ringelm* const ring = Ring;
  const uint64_t ringmask = Ringmask;
  Record* const records = Records;
  const uint8_t* const side = Rulebyid[0]->Rightptr;
  const uint8_t side0 = side[0];
  const uint32_t len = Leftlenbyid[0];
  // A checkpoint is due Ckinterval positions after the last one.
  const uint64_t ckinterval = Ckinterval;
  uint64_t nextck = Checkpoints[Ckcnt - 1].Pos + ckinterval;
  uint32_t reccnt = W.Reccnt;
  uint64_t snapdeadline = W.Snapdeadline;
  // The resume after a rewrite leaves the segments as they are: the top
  // one holds the occurrence of rule 0, so its bound is 0, and it ends
  // after the dirty part. Equal lengths shift nothing, so it stays where it
  // is, and another occurrence of rule 0 is rewritten here when it starts
  // early enough for its dirty part to end before the top segment does
  // (and steps may still be made).
  const uint64_t topend = Segs[W.Segcnt - 1].End + W.Globalshift;
  const uint64_t span = len + Maxleft - 1;
  uint64_t startbound = topend > span ? topend - span : 0;
  uint64_t stop = topend < snapdeadline ? topend : snapdeadline;
  // The node before the walk's is not kept: the ring's entry for pos - 1
  // holds it, as every position is written there before the walk passes
  // it, and a resume checks the entry of the position before its own.
  auto prevnode = [&](uint64_t pos) { return pos > 0 ? ring[(pos - 1) & ringmask].Node : 0; };
  uint64_t pos;
  Chlstref next;
  uint32_t lastid, postmin;
  uint64_t left = maxsteps;  // steps that may still be made
  uint64_t backupto = Nopos;  // where the walk goes back before, if it must
  for (;;) {
    // Overwritenodes, with the first byte kept in a register (the shared
    // routine cost 3-4% on the workloads this loop serves).
    nodes[match].Ch = side0;
    for (uint32_t j = 1, n = match; j < len; ++j) {
      n = nodes[n].Nextptr;
      nodes[n].Ch = side[j];
    }
    if (--left == 0) startbound = 0;
    while (nextck - ckinterval > start) nextck = Checkpoints[--Ckcnt - 1].Pos + ckinterval;
    while (reccnt > 0 && records[reccnt - 1].End >= start) --reccnt;
    lastid = reccnt > 0 ? records[reccnt - 1].Id : None;
    postmin = lastid;
    pos = start;
    next = match;
    uint8_t ch = side0;  // rather than wait for the store
    for (;;) {
      if (pos >= nextck) {
        Pushcheckpoint(pos, prevnode(pos), row);
        if (Ckinterval != ckinterval) goto leave;  // thinned out
        nextck = pos + ckinterval;
      }
      ring[pos & ringmask] = {pos, next, row};
      row = table[row + Rowhead + (Bytewide ? ch : Classof[ch])];
      const uint32_t id = table[row];
      next = Follow(nodes, next);
      ++pos;
      if (id < postmin) {
        if (id >= lastid) {
          postmin = id;
        } else {
          // A record; rule 0's length is known without the table.
          const uint64_t recstart = pos - (id == 0 ? len : table[row + 1]);
          Chlstref recmatch, recpred;
          uint32_t recrow;
          if (!Locate(ring, ringmask, recstart, recmatch, recpred, recrow)) {
            backupto = recstart - 1;
            goto leave;
          }
          if (id == 0 && recstart < startbound) {
            start = recstart;
            match = recmatch;
            row = recrow;
            break;  // the next step
          }
          Keeprecord(records, reccnt, snapdeadline, id, recmatch, recpred, recrow, recstart);
          lastid = id;
          postmin = None;
          if (id == 0) goto leave;  // the answer, for the caller
          if (snapdeadline < stop) stop = snapdeadline;
        }
      }
      if (next == 0 || pos >= stop) goto leave;
      ch = nodes[next].Ch;
    }
  }
leave:
  W.Pos = pos;
  W.Prevnode = prevnode(pos);
  W.Nextnode = next;
  W.Row = row;
  W.Lastid = lastid;
  W.Postmin = postmin;
  W.Reccnt = reccnt;
  W.Snapdeadline = snapdeadline;
  if (backupto != Nopos) Gobackbefore(backupto);
  return maxsteps - left;
}

// Walks on from w until a report makes a record (returns its rule number,
// with w just past the occurrence), or until stop or the end of the word
// (returns None). The walk's next node holds ch, which the caller passes so
// that a node just rewritten need not be read back.
// REQUIRES: the walk has a next node before stop.
template <bool Bytewide>
[[gnu::always_inline]] inline uint32_t Walknodes(Walkstate& w, uint64_t stop, uint8_t ch) {
  const Chlstelm* const nodes = Nodebase;
  const uint32_t* const table = Table;
  Ringelm* const ring = Ring;
  const uint64_t ringmask = Ringmask;
  uint64_t ckmask = Ckinterval - 1;
  uint64_t cklast = Checkpoints[Ckcnt - 1].Pos;
  uint64_t pos = w.Pos;
  Chlstref prev = w.Prevnode, next = w.Nextnode;
  uint32_t row = w.Row, postmin = w.Postmin;
  const uint32_t lastid = w.Lastid;
  uint32_t found = None;
  for (;;) {
    if ((pos & ckmask) == 0 && pos > cklast) {
      Pushcheckpoint(pos, prev, row);
      ckmask = Ckinterval - 1;
      cklast = pos;
    }
    ring[pos & ringmask] = {pos, next, row};
    row = table[row + Rowhead + (Bytewide ? ch : Classof[ch])];
    const uint32_t id = table[row];
    prev = next;
    next = Follow(nodes, next);
    ++pos;
    if (id < postmin) {
      if (id < lastid) {
        found = id;
        break;
      }
      postmin = id;
    }
    if (next == 0 || pos >= stop) break;
    ch = nodes[next].Ch;
  }
  w.Pos = pos;
  w.Prevnode = prev;
  w.Nextnode = next;
  w.Row = row;
  w.Postmin = postmin;
  return found;
}

// Walks of more positions than this go on in Walkon.
constexpr uint64_t Shortwalk = 64;

// The same for long walks: in a routine of its own the walk's values stay
// in registers.
template <bool Bytewide>
[[gnu::noinline]] uint32_t Walkon(Walkstate& w, uint64_t stop) {
  return Walknodes<Bytewide>(w, stop, Nodebase[w.Nextnode].Ch);
}

// The step loop, for automata with a column per byte (Bytewide) or per
// class of bytes. It works on a local copy of the walk's state, so that the
// stores into the ring, the records and the word cannot make the compiler
// reload it; the routines of the rare paths work on the global one, around
// which the copy is saved and loaded again.
template <bool Bytewide>
uint64_t Runstepsover(uint64_t maxsteps, bool& ended) {
  Chlstelm* nodes = Nodebase;
  const uint32_t* const table = Table;
  const uint32_t* const leftlen = Leftlenbyid;
  Ringelm* const ring = Ring;
  const uint64_t ringmask = Ringmask;
  Segment* const segs = Segs;
  Record* const records = Records;
  const uint32_t emptyid = Emptyid;
  const uint32_t maxleft = Maxleft;

  // Rule 0 can be answered and rewritten inside the walk when its sides
  // are of one length and it does not end the run (quickid is 0 then, None
  // otherwise), up to the last step asked for.
  const rules::Rule* const rule0 = emptyid != 0 ? Rulebyid[0] : nullptr;
  const bool quick = rule0 != nullptr && rule0->Leftlen == rule0->Rightlen && !rule0->Isterm;
  const uint32_t quickid = quick ? 0 : None;
  const uint32_t quicklen = quick ? rule0->Leftlen : 0;
  const uint64_t quicksteps = maxsteps - 1;

  Walkstate w = W;
  auto save = [&] { W = w; };
  auto load = [&] { w = W; };

  // The last rewrite, not yet followed by a walk: at position s, l nodes
  // by r; the walk resumes at s, after node pred, in automaton row startrow.
  Pending answer = Lastanswer;
  Matchpos last = Laststepptr;
  bool resume = answer != Pending::Nothing;
  uint64_t s = 0;
  uint32_t l = 0, r = 0;
  Chlstref pred = 0;
  uint32_t startrow = 0;
  // The node at s when the rewrite kept one, and the character it wrote
  // there: the walk takes it from here rather than wait for the store.
  Chlstref startnode = 0;
  uint8_t startch = 0;
  if (answer == Pending::Record) {
    const Record& rec = records[w.Reccnt - 1];
    s = rec.Start;
    l = leftlen[rec.Id];
    r = Rightlenbyid[rec.Id];
    pred = rec.Predptr;
    startrow = rec.Row;
    if (l > 0 && r > 0) {
      startnode = rec.Matchptr;
      startch = nodes[startnode].Ch;
    }
  } else if (answer == Pending::Empty) {
    r = Rightlenbyid[emptyid];
  }

  // The record this walk made last, while it is the last of all: the
  // answer is taken from here rather than read back from memory.
  bool fresh = false;
  Chlstref freshmatch = 0, freshpred = 0;
  uint32_t freshrow = 0;
  uint64_t freshstart = 0;
  uint32_t freshid = 0;
  // A record that is the answer as soon as it is made stays out of memory
  // (unkept): the rewrite drops it before anything could read it there.
  bool unkept = false;
  auto keep = [&] {
    Keeprecord(records, w.Reccnt, w.Snapdeadline, freshid, freshmatch, freshpred, freshrow,
               freshstart);
  };

  uint64_t steps = 0;
  ended = false;
  for (;;) {
    if (resume) {
      // What the last walk learned beyond the rewrite moves along with it;
      // new occurrences end before dirty.
      const uint64_t oldend = w.Pos;
      w.Globalshift += uint64_t{r} - uint64_t{l};
      const uint64_t newend = oldend + (uint64_t{r} - uint64_t{l});
      uint64_t dirty = s + r + maxleft;
      if (dirty > 0) --dirty;
      while (w.Segcnt > 1 && segs[w.Segcnt - 1].End + w.Globalshift <= dirty) --w.Segcnt;
      if (dirty < newend && w.Postmin < segs[w.Segcnt - 1].Bound) {
        segs[w.Segcnt++] = {newend - w.Globalshift, w.Postmin};
      }
      if (segs[w.Segcnt - 1].Bound > 0) segs[w.Segcnt++] = {dirty - w.Globalshift, 0};
      // Checkpoints after s are of a word that has changed since.
      while (Checkpoints[Ckcnt - 1].Pos > s) --Ckcnt;  // the head is at 0
      // Records from s on are gone; reports after the last one left are
      // not below it.
      while (w.Reccnt > 0 && records[w.Reccnt - 1].End >= s) --w.Reccnt;
      w.Lastid = w.Reccnt > 0 ? records[w.Reccnt - 1].Id : None;
      w.Postmin = w.Lastid;
      w.Pos = s;
      w.Row = startrow;
      w.Prevnode = pred;
      if (startnode != 0) w.Nextnode = startnode;
      else w.Nextnode = pred != 0 ? nodes[pred].Nextptr : Fstchlstelmptr;
      fresh = false;
      unkept = false;
    }

    // Walk on until the last record (or the first empty left side) is known
    // to be the answer.
    for (bool known = false; !known;) {
      while (segs[w.Segcnt - 1].End + w.Globalshift <= w.Pos) --w.Segcnt;  // the bottom one never ends
      const uint32_t bound = segs[w.Segcnt - 1].Bound;
      if (Min(w.Lastid, emptyid) <= bound) break;
      if (w.Nextnode == 0) {
        w.Segcnt = 1;
        segs[0] = {Neverend - w.Globalshift, None};  // the whole word has been read
        break;
      }
      if (w.Pos >= w.Snapdeadline) {
        save();
        Takesnapshots();
        load();
      }
      uint64_t stop = segs[w.Segcnt - 1].End + w.Globalshift;
      if (w.Snapdeadline < stop) stop = w.Snapdeadline;
      // The inner loop runs until the answer is known or the bound changes.
      while (w.Nextnode != 0 && w.Pos < stop) {
        // Short walks stay here, long ones go on in Walkon.
        const uint8_t ch = w.Nextnode == startnode ? startch : nodes[w.Nextnode].Ch;
        const uint64_t shortstop = stop - w.Pos > Shortwalk ? w.Pos + Shortwalk : stop;
        uint32_t id = Walknodes<Bytewide>(w, shortstop, ch);
        if (id == None && w.Nextnode != 0 && w.Pos < stop) id = Walkon<Bytewide>(w, stop);
        if (id == None) break;
        // A new record, ending at pos - 1. One that starts after the head
        // needs the ring's entries for its start and the node before.
        const uint64_t start = w.Pos - table[w.Row + 1];
        if (!Locate(ring, ringmask, start, freshmatch, freshpred, freshrow)) {
          save();
          Gobackbefore(start - 1);
          load();
          fresh = false;
          break;
        }
        w.Lastid = id;
        w.Postmin = None;
        fresh = true;
        freshstart = start;
        freshid = id;
        if (id == quickid && steps < quicksteps &&
            segs[w.Segcnt - 1].End + w.Globalshift > start + quicklen + maxleft - 1) {
          // Rule 0 is the answer wherever it occurs first, and here the
          // resume after its rewrite changes little else: such steps have
          // a loop of their own.
          save();
          steps += Runquicksteps<Bytewide>(quicksteps - steps, freshmatch, freshrow, start);
          load();
          startnode = 0;  // it may have been rewritten since
          fresh = false;
          break;
        }
        // Bounds rise from the top, so one that holds here holds on.
        known = Min(id, emptyid) <= bound;
        unkept = known;
        if (known) break;
        keep();
        if (w.Snapdeadline < stop) stop = w.Snapdeadline;
      }
    }

    // The answer, and its rewrite.
    const rules::Rule* rule;
    Chlstref matchptr;
    if (w.Lastid < emptyid) {
      rule = Rulebyid[w.Lastid];
      l = rule->Leftlen;
      r = rule->Rightlen;
      if (fresh) {
        s = freshstart;
        pred = freshpred;
        startrow = freshrow;
        matchptr = freshmatch;
      } else {
        const Record& rec = records[w.Reccnt - 1];
        s = rec.Start;
        pred = rec.Predptr;
        startrow = rec.Row;
        matchptr = rec.Matchptr;
      }
      // Entries the ring has lost since the record was made come back from
      // its copy before the walk resumes there.
      if (!unkept && s > 0 && !Inring(s - 1)) {
        const Record& rec = records[w.Reccnt - 1];
        if (rec.Snapdone && s > rec.Snapfirst) Restorering(rec);
      }
      startnode = 0;
      if (l > 0 && r > 0) {
        startnode = matchptr;
        startch = rule->Rightptr[0];
      }
      answer = Pending::Record;
    } else if (emptyid != None) {
      rule = Rulebyid[emptyid];
      s = 0;
      l = 0;
      r = rule->Rightlen;
      pred = 0;
      startrow = 0;
      matchptr = Fstchlstelmptr;
      w.Snapdeadline = Nopos;
      startnode = 0;
      answer = Pending::Empty;
    } else {
      answer = Pending::Nothing;
      ended = true;
      break;
    }
    last = {matchptr, pred};
    if (l == r) {
      Overwritenodes(nodes, matchptr, rule->Rightptr, l);
    } else {
      Rewriteoccurrence(rule, last);
      nodes = Nodebase;  // the first node block may just have been made
    }
    resume = true;
    ++steps;
    if (rule->Isterm) {
      ended = true;
      break;
    }
    if (steps == maxsteps) break;
  }
  if (unkept) keep();  // the next call resumes from memory
  save();
  Lastanswer = answer;
  Laststepptr = last;
  return steps;
}

}  // namespace

uint64_t Runsteps(uint64_t maxsteps, bool& ended) {
  ended = false;
  if (maxsteps == 0) return 0;
  return Bytecolumns ? Runstepsover<true>(maxsteps, ended) : Runstepsover<false>(maxsteps, ended);
}

bool Stepsearchlaststep(Stepreport& r) {
  r.At = Laststepptr;
  if (Lastanswer == Pending::Record) {
    const Record& rec = Records[W.Reccnt - 1];
    r.Ruleid = rec.Id;
    r.Pos = rec.Start;
  } else if (Lastanswer == Pending::Empty) {
    r.Ruleid = Emptyid;
    r.Pos = 0;
  } else {
    r.Rule = nullptr;
    return false;
  }
  r.Rule = Rulebyid[r.Ruleid];
  return true;
}

bool Stepsearchconsistent() {
  // Below limit the word is as the walk read it.
  uint64_t limit = W.Pos;
  if (Lastanswer == Pending::Record && Records[W.Reccnt - 1].Start < limit) {
    limit = Records[W.Reccnt - 1].Start;
  }
  if (Lastanswer == Pending::Empty) limit = 0;
  // The node at each position below limit and the automaton row before it.
  auto* node = static_cast<Chlstref*>(driver::Getheapmemory((limit + 1) * sizeof(Chlstref)));
  auto* row = static_cast<uint32_t*>(driver::Getheapmemory((limit + 1) * sizeof(uint32_t)));
  bool ok = true;
  Chlstref n = Fstchlstelmptr;
  uint32_t r = 0;
  for (uint64_t p = 0; p < limit && ok; ++p) {
    ok = n != 0;
    if (!ok) break;
    node[p] = n;
    row[p] = r;
    r = Table[r + Rowhead + Classof[Nodebase[n].Ch]];
    n = Nodebase[n].Nextptr;
  }
  auto nodebefore = [&](uint64_t p) { return p > 0 ? node[p - 1] : 0; };
  for (uint64_t i = 0; i < Ckcnt && ok; ++i) {
    const Checkpoint& c = Checkpoints[i];
    if (i > 0 && c.Pos <= Checkpoints[i - 1].Pos) ok = false;
    if (c.Pos < limit && (c.Prevnode != nodebefore(c.Pos) || c.Row != row[c.Pos])) ok = false;
  }
  for (uint32_t i = 0; i < W.Reccnt && ok; ++i) {
    const Record& rec = Records[i];
    if (i > 0 && (rec.End <= Records[i - 1].End || rec.Id >= Records[i - 1].Id)) ok = false;
    if (rec.End < limit && (rec.Matchptr != node[rec.Start] ||
                            rec.Predptr != nodebefore(rec.Start) || rec.Row != row[rec.Start])) {
      ok = false;
    }
  }
  for (uint64_t i = 0; i <= Ringmask && ok; ++i) {
    const Ringelm& e = Ring[i];
    if (e.Pos < limit && (e.Node != node[e.Pos] || e.Row != row[e.Pos])) ok = false;
  }
  std::free(node);
  std::free(row);
  return ok;
}

void Endstepsearch() {
  std::free(Table);
  std::free(Rulebyid);
  std::free(Leftlenbyid);
  std::free(Rightlenbyid);
  Leftlenbyid = Rightlenbyid = nullptr;
  std::free(Ring);
  std::free(Records);
  std::free(Snapshots);
  std::free(Checkpoints);
  Checkpoints = nullptr;
  std::free(Segs);
  Segs = nullptr;
  Ckcnt = Ckcap = 0;
  Table = nullptr;
  Rulebyid = nullptr;
  Ring = nullptr;
  Records = nullptr;
  Snapshots = nullptr;
  W.Reccnt = 0;
  Lastanswer = Pending::Nothing;
}

}  // namespace word
