// What the step search keeps of the word between steps: where its walk
// over the word stands, the records it found, the segments of the unread
// word with a bound on the rules that can end there, checkpoints to walk
// again from, and a ring of the nodes and states of recent positions.
//
// A position is the index of a character in the word as it is now, from 0.
// rep(q) is the lowest rule number whose left side ends at position q (None
// if none): what the automaton reports after reading position q. The answer
// of a step is the lowest rule number r that occurs, at the first position
// where rep(q) = r, unless the rule with the empty left side (number
// Emptyid) comes first.
//
// Invariants: they hold between two calls of the step loop and each time
// its walk is about to read the next position; a rewrite breaks them and
// Shiftknowledge, Dropcheckpointsfrom and Resumewalk restore them (a quick
// step, which shifts nothing, needs only the last two).
//
//  1. W.Pos is the position of the next character to read and W.Nextnode
//     its node (0 past the end of the word); W.Row is the automaton's state
//     after reading positions 0 .. W.Pos - 1.
//  2. Records[0 .. W.Reccnt) are the positions q < W.Pos where rep(q) is
//     lower than at every position before q, by ascending End = q: so their
//     rule numbers fall strictly. Each names its occurrence: Start, the
//     node there, the node before (0 at the head) and the state before.
//  3. W.Lastid is the rule number of the last record (None without one).
//     The lower of W.Postmin and Postprior is at most rep(q) for every q
//     after the last record and before W.Pos (see 7), and both are at
//     least W.Lastid.
//  4. What can end in the word from W.Pos on is bounded twice; each bound
//     rises with the position, and so does the lower of the two:
//     - by the segments Segs[0 .. W.Segcnt): segment i ends before End +
//       W.Globalshift (modulo 2^64) and begins where segment i + 1 ends,
//       the top one (Segcnt - 1) at W.Pos or before; for every position q
//       in segment i, rep(q) >= Bound or an occurrence ending at q is new
//       since the last rewrite (below). Ends and bounds fall strictly
//       from the bottom (0) to the top, except that segments ending at or
//       before W.Pos may stay on top until the walk drops them; the bottom
//       one ends beyond any word.
//     - by the stairs of the last rewrites, while W.Stair < Staircnt: an
//       occurrence that is new since then overlaps text that ends before
//       Dirtybase + W.Globalshift, so it ends before that + Stairs[j].Len
//       - 1 if its rule is below Stairs[j + 1].Id. The stairs before
//       Stairs[W.Stair] have ended at or before W.Pos; the walk steps over
//       the ones after it that have too.
//     So the lower of the bound on top and the bound of the stair bounds
//     the whole unread word: once min(W.Lastid, Emptyid) is not above it,
//     that is the answer.
//  5. Checkpoints[0 .. Ckcnt) stand at ascending positions, the first at
//     the head, each at most Ckinterval after the one before, the last at
//     W.Pos or before it and no more than Ckinterval before it. Each holds
//     the node at its position (but the head's, which is read from
//     Fstchlstelmptr) and the state before it. The walk adds one on
//     reaching the last one's position + Ckinterval, and where it reaches
//     a stretch ahead (8).
//  6. An entry of the ring tagged with a position from Ringfrom up to
//     W.Pos - 1 holds the node at that position and the state before it.
//  7. Every report from a checkpoint on, up to the next, is at least its
//     Low; from the last one on, up to W.Pos, at least Sincecheckpoint(W):
//     W.Postmin bounds the reports after the last record from the last
//     checkpoint on, Postprior those before it (3), and where that record
//     ends after the checkpoint, the reports up to it are not below it.
//  8. Ahead[0 .. Aheadcnt) are stretches of the word beyond the walk that
//     it read before the last rewrites and that none of them reached: each
//     begins at Pos + W.Globalshift with the node there and the state
//     before it, and ends where the one below it begins; no report in it
//     is below Low (the bottom one's end, and so its Low, is unknown).
//     They begin at strictly falling positions from the bottom (0) to the
//     top, the top one at W.Pos or after. The walk jumps over the one on
//     top when it stands at its beginning and nothing in it can make a
//     record.
//
// Why a rewrite at s leaves most of this intact: positions before s keep
// their characters, nodes and states, so records, checkpoints and ring
// entries below s stay. An occurrence that is new after the rewrite
// overlaps the rewritten characters, so one of rule i ends before s + R +
// len(i) - 1 (R the length of the right side): the stairs. Other
// occurrences are old ones, and bounds known of them stay true. And once
// the automaton's state no longer reaches back before s + R, nothing new
// ends after it: the stairs end there.
#ifndef TAVRI_WORD_WALKMEMORY_H_
#define TAVRI_WORD_WALKMEMORY_H_

#include <cstdint>

#include "word/automaton.h"
#include "word/wordstore.h"

namespace word {

constexpr uint64_t Neverend = uint64_t{1} << 62;  // beyond any word

// The lower of two rule numbers or bounds.
inline uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

struct Ringelm {
  uint64_t Pos;   // the position this entry is for
  Chlstref Node;  // the node at that position
  uint32_t Row;   // automaton state before it
};

struct Record {
  uint32_t Id;        // rule number
  Chlstref Matchptr;  // first node of the occurrence
  Chlstref Predptr;   // node before it, 0 at the head
  uint32_t Row;       // automaton state before the first node
  uint64_t Start;     // position of the first node
  uint64_t End;       // position of the last node
};

struct Checkpoint {
  uint64_t Pos;
  Chlstref Node;  // node at Pos; unused at the head
  uint32_t Row;   // automaton state before Pos
  uint32_t Low;   // no report below it up to the next checkpoint
};

struct Segment {
  uint64_t End;    // add Globalshift for the position
  uint32_t Bound;  // no rule below this ends in the segment
};

// The rule lengths where new occurrences may end after a rewrite: a rule
// below Stairs[j + 1].Id has a left side of at most Stairs[j].Len bytes.
// Ids and lengths rise strictly; the first is rule 0.
struct Stair {
  uint32_t Len;
  uint32_t Id;
};

struct Walkstate {
  uint64_t Pos;          // position of Nextnode
  Chlstref Nextnode;     // next node to read, 0 at the end
  uint32_t Row;          // automaton state before Nextnode
  uint32_t Lastid;       // rule number of the last record
  uint32_t Postmin;      // bound on the reports since the last record,
                         // from the last checkpoint on
  uint32_t Reccnt;       // records kept
  uint32_t Segcnt;       // segments of the unread word
  uint64_t Globalshift;  // added to every segment's End and to Dirtybase
  uint64_t Dirtybase;    // end of the last rewrite's right side
  uint32_t Stair;        // the stair the walk is in; Staircnt: none
  uint32_t Resyncgap;    // how far past it the walk looks next whether its
                         // state reaches back into the rewritten text
};

// More of the walk's state, which the loops touch seldom and so do not
// keep in registers with the rest.
extern uint32_t Postprior;  // bound on the reports since the last record,
                            // before the last checkpoint
extern uint64_t Ringfrom;   // ring entries from here on are right

// The first such look is this far past the end of the rewritten text.
constexpr uint32_t Firstresyncgap = 2;

extern Walkstate W;
extern Ringelm* Ring;
extern uint64_t Ringmask;  // ring entries - 1, a power of two less one
extern Record* Records;
extern Segment* Segs;
extern Checkpoint* Checkpoints;
extern uint64_t Ckcnt;
extern uint64_t Lastckpos;  // Checkpoints[Ckcnt - 1].Pos
extern uint64_t Ckinterval;
extern Checkpoint* Ahead;  // Pos less W.Globalshift
extern uint64_t Aheadcnt;
extern Stair* Stairs;
extern uint32_t Staircnt;

// The loops' copies of the pointers to the word and the walk's memory:
// a store of a character may alias any global, so a loop loads them once.
struct Walkview {
  Chlstelm* Nodes;
  const uint32_t* Table;
  uint32_t Densewords;
  Ringelm* Ring;
  uint64_t Ringmask;
  Record* Records;
};

inline Walkview Viewwalk() { return {Nodebase, Table, Densewords, Ring, Ringmask, Records}; }

// Allocates the memory of a walk over the left sides of rules[0 .. cnt - 1]:
// a ring of at least ringsize entries (a power of two), room for a record
// and a segment for every rule, and the stairs.
void Beginwalkmemory(const rules::Rule* const* rules, uint32_t cnt, uint64_t ringsize);
void Endwalkmemory();

// Where the stair the walk is in ends, and the bound it sets (Nopos and
// None when no stair is left).
inline uint64_t Stairend(const Walkstate& w) {
  return w.Stair < Staircnt ? w.Dirtybase + w.Globalshift + Stairs[w.Stair].Len - 1 : Nopos;
}
inline uint32_t Stairbound(const Walkstate& w) {
  return w.Stair < Staircnt ? Stairs[w.Stair].Id : None;
}

// Puts the walk at the head of the word, knowing nothing of it.
void Restartwalk();

// Adds a checkpoint at pos, the walk's position; low bounds the reports
// from the last checkpoint up to pos. Beyond a number of them, every other
// one goes and Ckinterval doubles.
void Pushcheckpoint(uint64_t pos, Chlstref node, uint32_t row, uint32_t low);

// The bound on the reports from the last checkpoint up to the walk (7), for
// a walk with reccnt records, the last of rule lastid, and Postmin postmin.
inline uint32_t Sincecheckpoint(uint32_t reccnt, uint32_t lastid, uint32_t postmin) {
  const bool after = reccnt > 0 && Records[reccnt - 1].End >= Lastckpos;
  return after && lastid < postmin ? lastid : postmin;
}
inline uint32_t Sincecheckpoint(const Walkstate& w) {
  return Sincecheckpoint(w.Reccnt, w.Lastid, w.Postmin);
}

// The walk, with reccnt records, the last of rule lastid, and postmin its
// Postmin, adds a checkpoint at pos as it reads on; its Postmin is to begin
// again at None. (Not inline: the loops keep their walk in registers.)
[[gnu::noinline]] void Passcheckpoint(uint64_t pos, Chlstref node, uint32_t row, uint32_t reccnt,
                                      uint32_t lastid, uint32_t postmin);

// Adds a checkpoint where the walk stands (unless the last is there), as
// the walk does when it passes a position.
void Checkpointhere(Walkstate& w);

// Where an occurrence starting at start lies: its first node, the node
// before and the state before it, from the ring (the head needs none).
// Returns false when the ring has lost them.
inline bool Locate(const Walkview& v, uint64_t start, Chlstref& match, Chlstref& pred,
                   uint32_t& row) {
  // start - 1 < Ringfrom: the walk jumped over those entries (or start is
  // the head).
  if (__builtin_expect(start <= Ringfrom, 0)) {
    if (start != 0) return false;
    match = Fstchlstelmptr;
    pred = 0;
    row = 0;
    return true;
  }
  const Ringelm& at = v.Ring[start & v.Ringmask];
  const Ringelm& before = v.Ring[(start - 1) & v.Ringmask];
  if (at.Pos != start || before.Pos != start - 1) return false;
  match = at.Node;
  pred = before.Node;
  row = at.Row;
  return true;
}

// The walk's record of rule id, found just now: nothing follows it yet.
inline void Takerecord(Walkstate& w, uint32_t id) {
  w.Lastid = id;
  w.Postmin = None;
  Postprior = None;
}

// Pushes a record of rule id, whose left side is len long, for an
// occurrence at start.
inline void Keeprecord(const Walkview& v, Walkstate& w, uint32_t id, uint32_t len, Chlstref match,
                       Chlstref pred, uint32_t row, uint64_t start) {
  v.Records[w.Reccnt++] = {id, match, pred, row, start, start + len - 1};
}

// Checkpoints at pos and after go (but the head's): a rewrite at pos has
// changed what they hold, or the walk goes back before them.
inline void Dropcheckpointsfrom(uint64_t pos) {
  if (Lastckpos < pos) return;
  while (Ckcnt > 1 && Checkpoints[Ckcnt - 1].Pos >= pos) --Ckcnt;
  Lastckpos = Checkpoints[Ckcnt - 1].Pos;
}

// The walk goes on at position pos, at node (the node there) in state row;
// records that end at or after pos go, and so must the checkpoints after
// pos.
inline void Resumewalk(const Walkview& v, Walkstate& w, uint64_t pos, Chlstref node, uint32_t row) {
  while (w.Reccnt > 0 && v.Records[w.Reccnt - 1].End >= pos) --w.Reccnt;
  w.Lastid = w.Reccnt > 0 ? v.Records[w.Reccnt - 1].Id : None;
  // Reports before pos, after that record or before it, are not below it;
  // what is known of those from the last checkpoint on begins again.
  Postprior = w.Lastid;
  w.Postmin = w.Lastid;
  if (pos < Ringfrom) Ringfrom = pos;
  w.Pos = pos;
  w.Nextnode = node;
  w.Row = row;
}

// The same for the loop of rule 0's steps, which resumes after a record
// it found itself: the ring reaches back there, and Postprior holds while
// the last record stays.
inline void Resumequick(const Walkview& v, Walkstate& w, uint64_t pos, Chlstref node,
                        uint32_t row) {
  if (__builtin_expect(w.Reccnt > 0 && v.Records[w.Reccnt - 1].End >= pos, 0)) {
    do --w.Reccnt;
    while (w.Reccnt > 0 && v.Records[w.Reccnt - 1].End >= pos);
    w.Lastid = w.Reccnt > 0 ? v.Records[w.Reccnt - 1].Id : None;
    Postprior = w.Lastid;  // otherwise it still holds
  }
  w.Postmin = w.Lastid;
  w.Pos = pos;
  w.Nextnode = node;
  w.Row = row;
}

// Before the rewrite of an occurrence at s of l characters: the checkpoints
// from s + l + maxleft on, which neither an occurrence nor the automaton's
// state reaches back from into the rewritten text, become stretches ahead,
// the last one ending where the walk stands; stretches ahead before that
// point go, and so do the checkpoints from s on.
void Keepahead(Walkstate& w, uint64_t s, uint32_t l, uint32_t maxleft);

// Keepahead, with its usual case inline: nothing ahead, and every
// checkpoint before s.
inline void Keepaheadafter(Walkstate& w, uint64_t s, uint32_t l, uint32_t maxleft) {
  if (__builtin_expect(Aheadcnt == 0 && Lastckpos < s, 1)) return;
  Keepahead(w, s, l, maxleft);
}

// Stretches ahead that begin before pos go.
inline void Dropaheadbefore(const Walkstate& w, uint64_t pos) {
  while (Aheadcnt > 0 && Ahead[Aheadcnt - 1].Pos + w.Globalshift < pos) --Aheadcnt;
}

// The walk stands at the beginning of the stretch on top: it jumps to its
// end when no report there is below w.Lastid and the stretch has one.
// Either way the stretch goes from the top. Returns whether it jumped.
bool Passahead(Walkstate& w);

// Every position from the walk's up to end - 1 gets the bound c, unless it
// has a lower one: the segments take the lower of the two.
void Lowerbound(Walkstate& w, uint64_t end, uint32_t c);

// Puts the stairs of the last rewrite that the walk has not passed into the
// segments, all at the bound of the stair the walk is in.
void Foldstairs(Walkstate& w);

// After the rewrite of an occurrence at s of l characters by r, before the
// walk resumes at s: what the walk knew of the word beyond moves along, and
// the stairs begin again, at the end of this rewrite's text or of the last
// one's, whichever is later.
inline void Shiftknowledge(Walkstate& w, uint64_t s, uint32_t l, uint32_t r) {
  // Stairs only say where the rewritten text ends: when the last rewrite's
  // text ends later than this one's, its stairs serve both.
  uint64_t base = s + r;
  if (w.Stair < Staircnt) {
    uint64_t last = w.Dirtybase + w.Globalshift;
    if (last >= s + l) last += uint64_t{r} - uint64_t{l};  // behind this rewrite
    if (last > base) base = last;
  }
  // The old walk read up to oldend; what it read after its last record (the
  // occurrence rewritten) now ends at newend and holds no report below
  // Postmin, but for occurrences that are new.
  const uint64_t oldend = w.Pos;
  while (w.Segcnt > 1 && Segs[w.Segcnt - 1].End + w.Globalshift <= oldend) --w.Segcnt;
  w.Globalshift += uint64_t{r} - uint64_t{l};
  const uint64_t newend = oldend + (uint64_t{r} - uint64_t{l});
  const uint32_t postmin = w.Postmin < Postprior ? w.Postmin : Postprior;
  if (postmin < Segs[w.Segcnt - 1].Bound) Segs[w.Segcnt++] = {newend - w.Globalshift, postmin};
  w.Dirtybase = base - w.Globalshift;
  w.Stair = 0;
  w.Resyncgap = Firstresyncgap;
}

// Goes back to the last checkpoint at or before pos and walks on from
// there: what lies between is unchanged, and the walk reads at least as far
// as it had before the answer is known again.
void Gobackbefore(Walkstate& w, uint64_t pos);

}  // namespace word

#endif  // TAVRI_WORD_WALKMEMORY_H_
