// The step loop.
//
// A step's answer is the lowest rule number that occurs in the word, at
// the first place it occurs (walkmemory.h says how this is kept). The walk
// reads the word with the automaton and notes the records; once nothing
// still unread can hold a lower rule number, the last record is the answer.
// It is rewritten, and the walk resumes at its start: nothing before it has
// changed, and beyond the part where new occurrences can end, what the walk
// knew of the word still holds.
//
// One walk (Walk) serves two loops. The general one (Stepsover) walks until
// the answer is known, rewrites it and resumes. Steps of rule 0, when its
// sides have one length and it does not end the run, have a loop of their
// own (Quicksteps): rule 0 is the answer wherever it occurs first, and
// where the bound on top is 0 anyway, the resume after its rewrite changes
// nothing but the walk's position.
#include "word/steploop.h"

#include <cstdio>
#include <cstdlib>

#include "driver/heap.h"
#include "driver/requires.h"
#include "word/automaton.h"
#include "word/rewrite.h"
#include "word/searchsettings.h"
#include "word/walkmemory.h"
#include "word/word_testing.h"
#include "word/wordstore.h"

namespace word {

namespace {

const rules::Rule** Rulebyid = nullptr;  // rules of the automaton by number
uint32_t Emptyid = None;                 // number of the first rule with an empty left side
uint32_t Maxleft = 0;                    // longest left side in the automaton
// While the word is shorter than every left side before the rule with the
// empty left side, that rule is the answer, wherever the walk stands: the
// word's length at the start of the walk, and the shortest such side (0
// when this is not looked at: without such a rule, or when the word was
// not shorter to begin with).
uint64_t Startlen = 0;
uint64_t Shortbeforeempty = 0;
uint64_t Shortbeforeemptyrules = 0;  // the same before the word is looked at
// The word's length is known while the walk goes on when it was counted
// to its end, which is done for a word shorter than the longest left side
// (the count stops there): Startlen + the walk's Globalshift. A rule whose
// left side is longer than the word cannot occur in it, so the walk then
// need not look for one: no rule below Fitfloor occurs, for a length from
// Fitlo up to Fithi. Shortestupto[id] is the shortest left side of the
// rules up to id.
bool Islengthknown = false;
uint32_t Automatoncnt = 0;  // rules in the automaton: those before Emptyid
uint32_t* Shortestupto = nullptr;
uint32_t Fitfloor = 0;
uint64_t Fitlo = 0, Fithi = 0;
Stepreport Last = {nullptr, 0, 0, {0, 0}};  // the last step made

// Walks of more positions than this go on in Walklong, where the walk's
// values stay in registers.
constexpr uint64_t Shortwalk = 64;

// Builds with the sanitizers check the loop's invariants after every step,
// so that one broken fails at once rather than as a hang or a wrong word
// much later. The check reads the whole word: large words are left out.
#ifdef TAVRI_CHECK_STEPS
constexpr bool Ischecksteps = true;
#else
constexpr bool Ischecksteps = false;
#endif

[[noreturn, gnu::noinline]] void Failcheck(const char* what) {
  std::fprintf(stderr, "step loop: %s\n", what);
  std::abort();
}

[[gnu::noinline]] void Assertsteploop(const Walkstate& w) {
  if (Usednodecnt() > (uint64_t{1} << 16)) return;
  const Walkstate saved = W;
  W = w;
  if (!Checksteploop()) Failcheck("invariant broken");
  W = saved;
}

// While the last rewrite's stairs go on further than Resyncgap, the walk
// stops to see whether its state still reaches back into the rewritten
// text: Firstresyncgap positions past the text's end, then twice as far
// each time, up to Resyncgap apart.
constexpr uint64_t Resyncgap = 64;

// Walks on from w until a report makes a record, or until stop or the end
// of the word. Returns the record's rule number, with the walk just past
// its occurrence, or None. The walk's next node holds ch, passed in so that
// a node just rewritten need not be read back. A checkpoint is due at
// nextck, ckinterval positions after the last one.
// REQUIRES: the walk has a next node before stop.
template <Layout L>
[[gnu::always_inline]] inline uint32_t Walk(const Walkview& v, Walkstate& w, uint64_t& nextck,
                                            uint64_t& ckinterval, uint64_t stop, uint8_t ch) {
  Requires(w.Nextnode != 0 && w.Pos < stop);
  uint64_t pos = w.Pos;
  Chlstref next = w.Nextnode;
  uint32_t row = w.Row, postmin = w.Postmin;
  const uint32_t lastid = w.Lastid;
  uint32_t found = None;
  for (;;) {
    if (pos >= nextck) {
      Passcheckpoint(pos, next, row, w.Reccnt, lastid, postmin);
      postmin = None;           // bounded anew from here on
      ckinterval = Ckinterval;  // doubled when they were thinned out
      nextck = pos + ckinterval;
    }
    // Up to the next checkpoint, or to stop if that comes first.
    const uint64_t to = stop < nextck ? stop : nextck;
    for (;;) {
      v.Ring[pos & v.Ringmask] = {pos, next, row};
      row = Nextstate<L>(v.Table, v.Densewords, row, ch);
      const uint32_t id = v.Table[row + Rowreport];
      next = v.Nodes[next].Nextptr;
      ++pos;
      if (id < postmin) {
        if (id < lastid) {
          found = id;
          goto out;
        }
        postmin = id;
      }
      if (next == 0 || pos >= to) break;
      ch = v.Nodes[next].Ch;
    }
    if (next == 0 || pos >= stop) break;
    ch = v.Nodes[next].Ch;
  }
out:
  w.Pos = pos;
  w.Nextnode = next;
  w.Row = row;
  w.Postmin = postmin;
  return found;
}

template <Layout L>
[[gnu::noinline]] uint32_t Walklong(const Walkview& v, Walkstate& w, uint64_t& nextck,
                                    uint64_t& ckinterval, uint64_t stop) {
  return Walk<L>(v, w, nextck, ckinterval, stop, v.Nodes[w.Nextnode].Ch);
}

uint64_t Lastcheckpoint() { return Lastckpos; }

// The word's length at the start of the walk, as far as it is counted: a
// word that is not shorter than the sides that make it worth knowing is
// not counted to the end, as it rarely shrinks below them and counting a
// large one costs a pass.
void Countstartlength() {
  const uint64_t countto = Shortbeforeempty > Maxleft ? Shortbeforeempty : Maxleft;
  Startlen = 0;
  for (Chlstref p = Fstchlstelmptr; p != 0 && Startlen < countto;) {
    ++Startlen;
    p = Nodebase[p].Nextptr;
  }
  if (Startlen >= Shortbeforeempty) Shortbeforeempty = 0;
  Islengthknown = Startlen < Maxleft;
  Fitlo = 1;  // found on the first look
  Fithi = 0;
}

// The lowest rule number whose left side fits in a word of len bytes
// (None when none does), and the lengths that have the same.
[[gnu::noinline]] void Findfitfloor(uint64_t len) {
  // Shortestupto falls: the first id at which it is at most len.
  const uint32_t hi = Automatoncnt;
  uint32_t a = 0, b = hi;
  while (a < b) {
    const uint32_t mid = a + (b - a) / 2;
    if (Shortestupto[mid] <= len) b = mid;
    else a = mid + 1;
  }
  Fitfloor = a < hi ? a : None;
  Fitlo = a < hi ? Shortestupto[a] : 0;
  Fithi = a > 0 ? Shortestupto[a - 1] : ~uint64_t{0};
}

// Whether the quick loop may rewrite an occurrence of rule 0 whose rewrite
// makes new occurrences end before dirtyend: when the segment on top, of
// bound 0, reaches that far. When the last rewrite's stairs are of bound 0
// there and reach that far, they become that segment. Stairs left as they
// are begin again where the walk is, as the quick loop moves it back.
inline bool Isquickstart(Walkstate& w, uint64_t dirtyend) {
  auto covered = [&] {
    const Segment& top = Segs[w.Segcnt - 1];
    return top.Bound == 0 && dirtyend <= top.End + w.Globalshift;
  };
  if (covered()) {
    if (w.Stair < Staircnt) w.Stair = 0;
    return true;
  }
  if (w.Stair < Staircnt && Stairs[w.Stair].Id == 0 &&
      dirtyend <= w.Dirtybase + w.Globalshift + Stairs[Staircnt - 1].Len - 1) {
    Foldstairs(w);
    return covered();
  }
  return false;
}

// Steps of rule 0, whose sides are of one length and which does not end
// the run. The first rewrites the occurrence at start (node match, the node
// before pred, state row before it), which the caller found to be the
// answer, with the segment on top reaching as far as the rewrite can make
// occurrences end (before start + length + Maxleft - 1). After each rewrite
// the walk resumes at start and goes on within the top segment, whose
// bound is 0 (so only rule 0 is the answer at once, wherever it occurs
// first). Equal lengths shift nothing, so the segments stay as they are,
// and another occurrence of rule 0 is rewritten here when it starts early
// enough for that part to lie within the top segment too. Anything else leaves
// the walk before a node it has not read, or with a record of rule 0 kept
// as its last; the caller goes on from there. Returns the steps made, at
// most left.
template <Layout L>
[[gnu::noinline]] uint64_t Quicksteps(Walkstate& walk, uint64_t left, uint64_t start,
                                      Chlstref match, Chlstref pred, uint32_t row) {
  const Walkview v = Viewwalk();  // equal-length rewrites make no nodes
  Walkstate w = walk;             // in registers
  const rules::Rule* const rule0 = Rulebyid[0];
  const uint8_t* const side = rule0->Rightptr;
  const uint8_t side0 = side[0];
  const uint32_t len = rule0->Leftlen;
  if (len == 0) __builtin_unreachable();  // rule 0 is in the automaton
  const uint64_t topend = Segs[w.Segcnt - 1].End + w.Globalshift;
  // After a rewrite at start, new occurrences end before start + span.
  const uint64_t span = len + Maxleft - 1;
  uint64_t ckinterval = Ckinterval;
  uint64_t nextck = Lastcheckpoint() + ckinterval;
  const uint64_t steps = left;
  uint64_t lost = Nopos;  // the ring lost what a record needs before here
  // The rewrites here end before topend and the walk stops there: the
  // stretches ahead that they may reach go, and the walk meets none.
  Dropaheadbefore(w, topend + Maxleft);
  // The caller took the occurrence at start as the walk's last record
  // without keeping it; the records kept say what the walk knows without it.
  w.Lastid = w.Reccnt > 0 ? v.Records[w.Reccnt - 1].Id : None;
  Postprior = w.Lastid;
  Last.Rule = rule0;  // every step here is one of rule 0
  Last.Ruleid = 0;
  for (;;) {
    // The step: rule 0 at start.
    Overwritenodes(v.Nodes, match, side, side0, len);
    Last.Pos = start;
    Last.At = {match, pred};
    if (nextck - ckinterval >= start) {
      Dropcheckpointsfrom(start);
      nextck = Lastcheckpoint() + ckinterval;
    }
    Resumequick(v, w, start, match, row);
    if constexpr (Ischecksteps) Assertsteploop(w);
    if (--left == 0) break;
    // The walk to the next one.
    uint8_t ch = side0;  // rather than wait for the store
    for (;;) {
      const uint32_t id = Walk<L>(v, w, nextck, ckinterval, topend, ch);
      if (id == None) goto leave;
      // A record; rule 0's length is known without the table.
      start = w.Pos - (id == 0 ? len : v.Table[w.Row + Rowleftlen]);
      uint32_t recrow;
      if (!Locate(v, start, match, pred, recrow)) {
        lost = start - 1;
        goto leave;
      }
      if (id == 0 && start + span <= topend) {
        row = recrow;
        break;  // the next step
      }
      Keeprecord(v, w, id, static_cast<uint32_t>(w.Pos - start), match, pred, recrow, start);
      Takerecord(w, id);
      if (id == 0 || w.Nextnode == 0 || w.Pos >= topend) goto leave;
      ch = v.Nodes[w.Nextnode].Ch;
    }
  }
leave:
  walk = w;
  if (lost != Nopos) Gobackbefore(walk, lost);
  if constexpr (Ischecksteps) Assertsteploop(walk);
  return steps - left;
}

// What the general loop reads of the rules and of the walk's memory once
// per call: copies, so that the stores into the ring, the records and the
// word cannot make the compiler reload them.
struct Loopfacts {
  uint32_t Emptyid;  // number of the rule with the empty left side, or None
  uint32_t Maxleft;  // longest left side in the automaton
  const Stair* Stairs;
  uint32_t Staircnt;
  bool Isresync;  // stairs are long enough to look for their end early
  // Rule 0 can be answered and rewritten inside the walk when its sides
  // are of one length and it does not end the run: Quickid is 0 then and
  // Quicklen its length, None and 0 otherwise.
  uint32_t Quickid;
  uint32_t Quicklen;
};

// Reads them for one call.
inline Loopfacts Readloopfacts() {
  Loopfacts f;
  f.Emptyid = Emptyid;
  f.Maxleft = Maxleft;
  f.Stairs = Stairs;
  f.Staircnt = Staircnt;
  f.Isresync = Maxleft > Resyncgap;
  const rules::Rule* const rule0 = f.Emptyid != 0 ? Rulebyid[0] : nullptr;
  const bool quick = rule0 != nullptr && rule0->Leftlen == rule0->Rightlen && !rule0->Isterm;
  f.Quickid = quick ? 0 : None;
  f.Quicklen = quick ? rule0->Leftlen : 0;
  return f;
}

// Where an occurrence lies in the word: what its rewrite needs.
struct Occurrence {
  uint64_t Start;     // position of the first node
  Chlstref Matchptr;  // first node
  Chlstref Predptr;   // node before it, 0 at the head
  uint32_t Row;       // automaton state before the first node
};

// The last record the walk to an answer found: while it is the last of
// all (Isheld), the answer is taken from here rather than read back from
// Records. At is read only while Isheld.
struct Freshrecord {
  bool Isheld;
  Occurrence At;
};

// The answer of a step: the rule and where it applies.
struct Answer {
  const rules::Rule* Rule;
  uint32_t Id;
  Occurrence At;
};

// The node at the walk's position when the last rewrite kept one there,
// and the character it wrote: the walk takes it from here rather than wait
// for the store. Node 0: none.
struct Resumehint {
  Chlstref Node;
  uint8_t Ch;
};

// The part of the word the walk reads next at one bound.
struct Stretch {
  uint64_t Stop;   // the walk stops before reading this position
  uint32_t Bound;  // no rule below it ends there: the lower of the bounds
                   // of the segment on top and of the stair the walk is in
};

// How the walk goes on after reading a stretch.
enum class Readresult {
  Again,     // the bound changes, or the walk went back: look again
  Known,     // the answer is known
  Allsteps,  // the quick loop made the last step allowed
};

// The stretch from the walk's position: up to the end of the segment on
// top, and where the last rewrite's stairs go on, up to the end of the
// stair the walk is in and at the lower of the two bounds. Segments and
// stairs the walk has passed go.
inline Stretch Limitwalk(const Loopfacts& f, const Walkview& v, Walkstate& w) {
  while (Segs[w.Segcnt - 1].End + w.Globalshift <= w.Pos) --w.Segcnt;  // the bottom one never ends
  Stretch s = {Segs[w.Segcnt - 1].End + w.Globalshift, Segs[w.Segcnt - 1].Bound};
  if (w.Stair >= f.Staircnt) return s;
  const uint64_t base = w.Dirtybase + w.Globalshift;
  uint64_t stairend = base + f.Stairs[w.Stair].Len - 1;
  while (stairend <= w.Pos && ++w.Stair < f.Staircnt) stairend = base + f.Stairs[w.Stair].Len - 1;
  // Once the state reaches back no further than the end of the rewritten
  // text, nothing new ends from here on. Worth a look only where stairs
  // are long.
  if (f.Isresync && w.Stair < f.Staircnt && w.Pos >= base &&
      w.Pos - v.Table[w.Row + Rowdepth] >= base) {
    w.Stair = f.Staircnt;
  }
  if (w.Stair < f.Staircnt) {
    s.Bound = Min(s.Bound, f.Stairs[w.Stair].Id);
    if (stairend < s.Stop) s.Stop = stairend;
    if (f.Isresync) {
      const uint64_t probe = (w.Pos > base ? w.Pos : base) + w.Resyncgap;
      if (probe < s.Stop) s.Stop = probe;
      if (w.Resyncgap < Resyncgap) w.Resyncgap *= 2;
    }
  }
  return s;
}

// With the word's length known, the lowest rule number that can occur in
// the word: one whose left side fits. Looked at only where the walk would
// otherwise read on past a record.
[[gnu::noinline]] uint32_t Fitbound(const Walkstate& w) {
  const uint64_t len = Startlen + w.Globalshift;
  if (len < Fitlo || len >= Fithi) Findfitfloor(len);
  return Fitfloor;
}

// The walk has read the whole word: one segment without a bound, and no
// stairs.
inline void Markwordread(const Loopfacts& f, Walkstate& w) {
  w.Segcnt = 1;
  Segs[0] = {Neverend - w.Globalshift, None};
  w.Stair = f.Staircnt;
}

// Reads the stretch s until the answer is known or the bound changes,
// noting the records. A record of rule 0 that the quick loop can take on
// goes there, for at most left steps; left drops by the steps it made.
template <Layout L>
inline Readresult Readstretch(const Loopfacts& f, const Walkview& v, Walkstate& w, Stretch s,
                              uint64_t& left, Resumehint& hint, Freshrecord& fresh) {
  while (w.Nextnode != 0 && w.Pos < s.Stop) {
    const uint8_t ch = w.Nextnode == hint.Node ? hint.Ch : v.Nodes[w.Nextnode].Ch;
    const uint64_t shortstop = s.Stop - w.Pos > Shortwalk ? w.Pos + Shortwalk : s.Stop;
    uint64_t ckinterval = Ckinterval;
    uint64_t nextck = Lastcheckpoint() + ckinterval;
    uint32_t id = Walk<L>(v, w, nextck, ckinterval, shortstop, ch);
    if (id == None && w.Nextnode != 0 && w.Pos < s.Stop) {
      id = Walklong<L>(v, w, nextck, ckinterval, s.Stop);
    }
    if (id == None) break;
    // A new record, ending at pos - 1. One that starts after the head
    // needs the ring's entries for its start and the node before.
    Occurrence& at = fresh.At;
    const uint64_t start = w.Pos - v.Table[w.Row + Rowleftlen];
    if (!Locate(v, start, at.Matchptr, at.Predptr, at.Row)) {
      Gobackbefore(w, start - 1);
      if constexpr (Ischecksteps) Assertsteploop(w);
      fresh.Isheld = false;
      return Readresult::Again;
    }
    Takerecord(w, id);
    fresh.Isheld = true;
    at.Start = start;
    if (id == f.Quickid && left > 0 && Isquickstart(w, start + f.Quicklen + f.Maxleft - 1)) {
      left -= Quicksteps<L>(w, left, start, at.Matchptr, at.Predptr, at.Row);
      if (left == 0) return Readresult::Allsteps;
      hint.Node = 0;  // it may have been rewritten since
      fresh.Isheld = false;
      return Readresult::Again;
    }
    // Bounds rise from the top, so one that holds here holds on. An
    // answer known at once is not kept: the rewrite would drop it.
    const bool known = Min(id, f.Emptyid) <= s.Bound ||
                       (__builtin_expect(Islengthknown, 0) && Min(id, f.Emptyid) <= Fitbound(w));
    if (known && left > 0) return Readresult::Known;
    Keeprecord(v, w, id, v.Table[w.Row + Rowleftlen], at.Matchptr, at.Predptr, at.Row, start);
    if (known) return Readresult::Known;
  }
  return Readresult::Again;
}

// Walks on until the answer is known: the last record, or the rule with
// the empty left side. Returns false when the quick loop made the last
// step allowed on the way.
template <Layout L>
inline bool Walktoanswer(const Loopfacts& f, const Walkview& v, Walkstate& w, uint64_t& left,
                         Resumehint& hint, Freshrecord& fresh) {
  if (Startlen + w.Globalshift < Shortbeforeempty) return true;
  for (;;) {
    Stretch s = Limitwalk(f, v, w);
    if (Min(w.Lastid, f.Emptyid) <= s.Bound) return true;
    if (__builtin_expect(Islengthknown, 0) && Min(w.Lastid, f.Emptyid) <= Fitbound(w)) return true;
    if (w.Nextnode == 0) {
      Markwordread(f, w);
      return true;
    }
    // A stretch ahead that the walk read before: it jumps over it when
    // that makes no record, and reads it otherwise.
    if (__builtin_expect(Aheadcnt != 0, 0)) {
      const uint64_t at = Ahead[Aheadcnt - 1].Pos + w.Globalshift;
      if (at == w.Pos) {
        Passahead(w);
        continue;
      }
      if (at < s.Stop) s.Stop = at;
    }
    if constexpr (Ischecksteps) {
      if (s.Stop <= w.Pos) Failcheck("the segment on top has ended");
    }
    switch (Readstretch<L>(f, v, w, s, left, hint, fresh)) {
      case Readresult::Again: break;
      case Readresult::Known: return true;
      case Readresult::Allsteps: return false;
    }
  }
}

// The answer once the walk knows it; false when no rule applies.
inline bool Pickanswer(const Loopfacts& f, const Walkview& v, const Walkstate& w,
                       const Freshrecord& fresh, Answer& a) {
  if (w.Lastid < f.Emptyid) {
    a.Id = w.Lastid;
    a.Rule = Rulebyid[a.Id];
    if (fresh.Isheld) {
      a.At = fresh.At;
    } else {
      const Record& rec = v.Records[w.Reccnt - 1];
      a.At = {rec.Start, rec.Matchptr, rec.Predptr, rec.Row};
    }
    return true;
  }
  if (f.Emptyid == None) return false;
  a = {Rulebyid[f.Emptyid], f.Emptyid, {0, Fstchlstelmptr, 0, 0}};
  return true;
}

// The step: the answer's rewrite, noted as the last step.
inline void Rewriteanswer(Walkview& v, const Answer& a) {
  const rules::Rule* const rule = a.Rule;
  const uint32_t l = rule->Leftlen;
  Last = {rule, a.Id, a.At.Start, {a.At.Matchptr, a.At.Predptr}};
  if (l == rule->Rightlen) {
    Overwritenodes(v.Nodes, a.At.Matchptr, rule->Rightptr, l > 0 ? rule->Rightptr[0] : 0, l);
  } else {
    Rewriteoccurrence(rule, {a.At.Matchptr, a.At.Predptr});
    v.Nodes = Nodebase;  // the first node block may just have been made
  }
}

// After the rewrite of a: the walk goes on at its start, knowing what it
// knew of the word beyond.
inline void Resumeafter(const Loopfacts& f, const Walkview& v, Walkstate& w, const Answer& a,
                        Resumehint& hint) {
  const uint32_t l = a.Rule->Leftlen;
  const uint32_t r = a.Rule->Rightlen;
  Keepaheadafter(w, a.At.Start, l, f.Maxleft);
  Shiftknowledge(w, a.At.Start, l, r);
  Chlstref at;
  if (l > 0 && r > 0) {
    at = a.At.Matchptr;
    hint = {at, a.Rule->Rightptr[0]};
  } else {
    at = a.At.Predptr != 0 ? v.Nodes[a.At.Predptr].Nextptr : Fstchlstelmptr;
    hint.Node = 0;
  }
  Resumewalk(v, w, a.At.Start, at, a.At.Row);
  if constexpr (Ischecksteps) Assertsteploop(w);
}

// The general loop, for each layout of the automaton: a step is the walk
// to its answer, the answer's rewrite and the resume. It works on a local
// copy of the walk's state, so that the stores into the ring, the records
// and the word cannot make the compiler reload it. The phase routines above
// have one caller each and are left to the compiler to inline: forcing it
// early keeps fewer of the loop's values in registers.
template <Layout L>
uint64_t Stepsover(uint64_t maxsteps, bool& ended) {
  const Loopfacts f = Readloopfacts();
  Walkview v = Viewwalk();
  Walkstate w = W;
  uint64_t left = maxsteps;  // steps that may still be made
  Resumehint hint = {0, 0};
  ended = false;
  for (;;) {
    Freshrecord fresh = {false, {0, 0, 0, 0}};
    if (!Walktoanswer<L>(f, v, w, left, hint, fresh)) break;
    if (left == 0) {  // asked for no step: only whether one applies
      ended = w.Lastid >= f.Emptyid && f.Emptyid == None;
      break;
    }
    Answer a;
    if (!Pickanswer(f, v, w, fresh, a)) {
      ended = true;
      break;
    }
    Rewriteanswer(v, a);
    Resumeafter(f, v, w, a, hint);
    --left;
    if (a.Rule->Isterm) {
      ended = true;
      break;
    }
    if (left == 0) break;
  }
  W = w;
  return maxsteps - left;
}

}  // namespace

void Beginsteploop() {
  Endsteploop();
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
      driver::Getheapmemory((uint64_t{cnt} + 1) * sizeof(rules::Rule*)));
  Maxleft = 0;
  const rules::Rule* r = rules::Fstruleptr;
  for (uint32_t id = 0; id < cnt; ++id, r = r->Nextptr) {
    Rulebyid[id] = r;
    if (r->Leftlen > Maxleft) Maxleft = r->Leftlen;
  }
  Rulebyid[cnt] = r;  // the rule with the empty left side, if any
  Shortbeforeempty = 0;
  if (Emptyid != None) {
    Shortbeforeempty = ~uint64_t{0};
    for (uint32_t id = 0; id < cnt; ++id) {
      if (Rulebyid[id]->Leftlen < Shortbeforeempty) Shortbeforeempty = Rulebyid[id]->Leftlen;
    }
  }
  Shortbeforeemptyrules = Shortbeforeempty;
  Countstartlength();
  Automatoncnt = cnt;
  Shortestupto = static_cast<uint32_t*>(
      driver::Getheapmemory((uint64_t{cnt} + 1) * sizeof(uint32_t)));
  for (uint32_t id = 0; id < cnt; ++id) {
    const uint32_t l = Rulebyid[id]->Leftlen;
    Shortestupto[id] = id > 0 && Shortestupto[id - 1] < l ? Shortestupto[id - 1] : l;
  }
  Buildautomaton(Rulebyid, cnt);
  // The ring holds a left side and the checkpoint interval before it.
  uint64_t ringsize = Stepsearch.Ringsize;
  while (ringsize < 2 * uint64_t{Maxleft} + 4) ringsize *= 2;
  Beginwalkmemory(Rulebyid, cnt, ringsize);
  Restartwalk();
  Last.Rule = nullptr;
}

void Restartsteploop() {
  Requires(Rulebyid != nullptr);
  Shortbeforeempty = Shortbeforeemptyrules;
  Countstartlength();
  for (uint64_t i = 0; i <= Ringmask; ++i) Ring[i].Pos = Nopos;
  Restartwalk();
  Last.Rule = nullptr;
}

uint64_t Runsteploop(uint64_t maxsteps, bool& ended) {
  Requires(Rulebyid != nullptr);
  ended = false;
  Last.Rule = nullptr;
  switch (Tablelayout) {
    case Layout::Bytes: return Stepsover<Layout::Bytes>(maxsteps, ended);
    case Layout::Classes: return Stepsover<Layout::Classes>(maxsteps, ended);
    case Layout::Mixed: break;
  }
  return Stepsover<Layout::Mixed>(maxsteps, ended);
}

bool Steploopreport(Stepreport& r) {
  r = Last;
  return Last.Rule != nullptr;
}

void Endsteploop() {
  Freeautomaton();
  Endwalkmemory();
  driver::Freeheapmemory(Rulebyid);
  Rulebyid = nullptr;
  driver::Freeheapmemory(Shortestupto);
  Shortestupto = nullptr;
  Islengthknown = false;
  Last.Rule = nullptr;
}

bool Checksteploop() {
  // The word as the walk should see it: the node at each position, the
  // state before it and what is reported there.
  uint64_t n = 0;
  for (Chlstref p = Fstchlstelmptr; p != 0; p = Nodebase[p].Nextptr) ++n;
  auto* node = static_cast<Chlstref*>(driver::Getheapmemory((n + 1) * sizeof(Chlstref)));
  auto* state = static_cast<uint32_t*>(driver::Getheapmemory((n + 1) * sizeof(uint32_t)));
  auto* rep = static_cast<uint32_t*>(driver::Getheapmemory((n + 1) * sizeof(uint32_t)));
  {
    Chlstref p = Fstchlstelmptr;
    uint32_t row = 0;
    for (uint64_t i = 0; i < n; ++i, p = Nodebase[p].Nextptr) {
      node[i] = p;
      state[i] = row;
      row = Nextanystate(row, Nodebase[p].Ch);
      rep[i] = Table[row + Rowreport];
    }
    node[n] = 0;
    state[n] = row;
  }
  auto nodebefore = [&](uint64_t q) { return q > 0 ? node[q - 1] : 0; };
  const Walkstate& w = W;
  bool ok = w.Pos <= n && w.Nextnode == node[w.Pos] && w.Row == state[w.Pos];

  // Records: exactly the falling reports before the walk.
  uint32_t low = None;
  uint32_t k = 0;
  uint64_t lastend = Nopos;
  for (uint64_t q = 0; ok && q < w.Pos; ++q) {
    if (rep[q] >= low) continue;
    low = rep[q];
    const Record& rec = Records[k];
    ok = k < w.Reccnt && rec.Id == rep[q] && rec.End == q &&
         rec.Start + Rulebyid[rec.Id]->Leftlen == q + 1 && rec.Matchptr == node[rec.Start] &&
         rec.Predptr == nodebefore(rec.Start) && rec.Row == state[rec.Start];
    lastend = q;
    ++k;
  }
  ok = ok && k == w.Reccnt && w.Lastid == low;
  // Postmin and Postprior bound the reports after the last record, from
  // the last checkpoint on and before it.
  ok = ok && Ckcnt >= 1 && w.Postmin >= w.Lastid && Postprior >= w.Lastid;
  const uint64_t lastck = ok ? Checkpoints[Ckcnt - 1].Pos : 0;
  ok = ok && lastck <= w.Pos;
  for (uint64_t q = lastend == Nopos ? 0 : lastend + 1; ok && q < w.Pos; ++q) {
    ok = rep[q] >= (q >= lastck ? w.Postmin : Postprior);
  }
  // The lowest report from a checkpoint on is bounded by its Low, and for
  // the last one by the walk.
  auto bounds = [&](uint64_t from, uint64_t to, uint32_t b) {
    for (uint64_t q = from; q < to; ++q) {
      if (rep[q] < b) return false;
    }
    return true;
  };
  for (uint64_t i = 0; ok && i + 1 < Ckcnt; ++i) {
    ok = bounds(Checkpoints[i].Pos, Checkpoints[i + 1].Pos, Checkpoints[i].Low);
  }
  ok = ok && bounds(lastck, w.Pos, Sincecheckpoint(w));

  // Segments and stairs: every unread position within the lower of its
  // segment's bound and its stair's; ends and bounds fall strictly from
  // the bottom to the top, leaving aside the segments on top that end at
  // or before the walk.
  uint32_t top = w.Segcnt;
  while (top > 1 && Segs[top - 1].End + w.Globalshift <= w.Pos) --top;
  for (uint32_t i = 1; ok && i < top; ++i) {
    ok = Segs[i].End + w.Globalshift < Segs[i - 1].End + w.Globalshift &&
         Segs[i].Bound < Segs[i - 1].Bound;
  }
  ok = ok && w.Segcnt >= 1 && Segs[0].End + w.Globalshift > n && w.Stair <= Staircnt;
  {
    uint32_t i = top;
    Walkstate v = w;
    for (uint64_t q = w.Pos; ok && q < n; ++q) {
      while (Segs[i - 1].End + w.Globalshift <= q) --i;
      while (v.Stair < Staircnt && Stairend(v) <= q) ++v.Stair;
      ok = rep[q] >= Min(Segs[i - 1].Bound, Stairbound(v));
    }
  }

  // Checkpoints: the head first, ascending, close enough, each right.
  ok = ok && Ckcnt >= 1 && Checkpoints[0].Pos == 0 && Checkpoints[0].Row == 0;
  for (uint64_t i = 1; ok && i < Ckcnt; ++i) {
    const Checkpoint& c = Checkpoints[i];
    ok = c.Pos > Checkpoints[i - 1].Pos && c.Pos - Checkpoints[i - 1].Pos <= Ckinterval &&
         c.Pos <= n && c.Node == node[c.Pos] && c.Row == state[c.Pos];
  }
  ok = ok && Checkpoints[Ckcnt - 1].Pos + Ckinterval >= w.Pos &&
       Lastckpos == Checkpoints[Ckcnt - 1].Pos;

  // Stretches ahead: beyond the walk, each right, nearer to the top.
  for (uint64_t i = 0; ok && i < Aheadcnt; ++i) {
    const Checkpoint& a = Ahead[i];
    const uint64_t at = a.Pos + w.Globalshift;
    ok = at <= n && at >= w.Pos && a.Node == node[at] && a.Row == state[at];
    if (ok && i > 0) {
      const uint64_t end = Ahead[i - 1].Pos + w.Globalshift;
      ok = at < end && bounds(at, end, a.Low);
    }
  }

  // Ring entries below the walk, from Ringfrom on, which the walk has
  // reached.
  ok = ok && Ringfrom <= w.Pos;
  for (uint64_t i = 0; ok && i <= Ringmask; ++i) {
    const Ringelm& e = Ring[i];
    if (e.Pos >= Ringfrom && e.Pos < w.Pos) ok = e.Node == node[e.Pos] && e.Row == state[e.Pos];
  }
  driver::Freeheapmemory(node);
  driver::Freeheapmemory(state);
  driver::Freeheapmemory(rep);
  return ok;
}

}  // namespace word
