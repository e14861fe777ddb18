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
#include "word/walkmemory.h"
#include "word/searchsettings.h"
#include "word/word_testing.h"
#include "word/wordstore.h"

namespace word {

namespace {

const rules::Rule** Rulebyid = nullptr;  // rules of the automaton by number
uint32_t Emptyid = None;   // number of the first rule with an empty left side
uint32_t Maxleft = 0;      // longest left side in the automaton
// While the word is shorter than every left side before the rule with the
// empty left side, that rule is the answer, wherever the walk stands: the
// word's length at the start of the walk, and the shortest such side (0
// when this is not looked at: without such a rule, or when the word was
// not shorter to begin with).
uint64_t Startlen = 0;
uint64_t Shortbeforeempty = 0;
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
      postmin = None;  // bounded anew from here on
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

// The general loop, for each layout of the automaton. It works on a local copy of the walk's state, so
// that the stores into the ring, the records and the word cannot make the
// compiler reload it.
template <Layout L>
uint64_t Stepsover(uint64_t maxsteps, bool& ended) {
  Walkview v = Viewwalk();
  const uint32_t emptyid = Emptyid;
  const uint32_t maxleft = Maxleft;
  const Stair* const stairs = Stairs;
  const uint32_t staircnt = Staircnt;
  const bool isresync = maxleft > Resyncgap;

  // Rule 0 can be answered and rewritten inside the walk when its sides
  // are of one length and it does not end the run (quickid is 0 then, None
  // otherwise).
  const rules::Rule* const rule0 = emptyid != 0 ? Rulebyid[0] : nullptr;
  const bool quick = rule0 != nullptr && rule0->Leftlen == rule0->Rightlen && !rule0->Isterm;
  const uint32_t quickid = quick ? 0 : None;
  const uint32_t quicklen = quick ? rule0->Leftlen : 0;

  Walkstate w = W;
  uint64_t left = maxsteps;  // steps that may still be made
  // The node at the walk's position when the last rewrite kept one there,
  // and the character it wrote: the walk takes it from here rather than
  // wait for the store.
  Chlstref startnode = 0;
  uint8_t startch = 0;
  ended = false;
  for (;;) {
    // Walk on until the answer is known: the last record, or the rule with
    // the empty left side. The last record found by this walk stays in
    // registers (fresh) while it is the last of all.
    bool fresh = false;
    Chlstref freshmatch = 0, freshpred = 0;
    uint32_t freshrow = 0;
    uint64_t freshstart = 0;
    for (bool known = Startlen + w.Globalshift < Shortbeforeempty; !known;) {
      while (Segs[w.Segcnt - 1].End + w.Globalshift <= w.Pos) --w.Segcnt;  // the bottom one never ends
      uint64_t stop = Segs[w.Segcnt - 1].End + w.Globalshift;
      uint32_t bound = Segs[w.Segcnt - 1].Bound;
      if (w.Stair < staircnt) {
        const uint64_t base = w.Dirtybase + w.Globalshift;
        uint64_t stairend = base + stairs[w.Stair].Len - 1;
        while (stairend <= w.Pos && ++w.Stair < staircnt) stairend = base + stairs[w.Stair].Len - 1;
        // Once the state reaches back no further than the end of the
        // rewritten text, nothing new ends from here on. Worth a look only
        // where stairs are long.
        if (isresync && w.Stair < staircnt && w.Pos >= base &&
            w.Pos - v.Table[w.Row + Rowdepth] >= base) {
          w.Stair = staircnt;
        }
        if (w.Stair < staircnt) {
          bound = Min(bound, stairs[w.Stair].Id);
          if (stairend < stop) stop = stairend;
          if (isresync) {
            const uint64_t probe = (w.Pos > base ? w.Pos : base) + w.Resyncgap;
            if (probe < stop) stop = probe;
            if (w.Resyncgap < Resyncgap) w.Resyncgap *= 2;
          }
        }
      }
      if (Min(w.Lastid, emptyid) <= bound) break;
      if (w.Nextnode == 0) {
        w.Segcnt = 1;
        Segs[0] = {Neverend - w.Globalshift, None};  // the whole word has been read
        w.Stair = staircnt;
        break;
      }
      // A stretch ahead that the walk read before: it jumps over it when
      // that makes no record, and reads it otherwise.
      if (__builtin_expect(Aheadcnt != 0, 0)) {
        const uint64_t at = Ahead[Aheadcnt - 1].Pos + w.Globalshift;
        if (at == w.Pos) {
          Passahead(w);
          continue;
        }
        if (at < stop) stop = at;
      }
      if constexpr (Ischecksteps) {
        if (stop <= w.Pos) Failcheck("the segment on top has ended");
      }
      // The inner loop runs until the answer is known or the bound changes.
      while (w.Nextnode != 0 && w.Pos < stop) {
        const uint8_t ch = w.Nextnode == startnode ? startch : v.Nodes[w.Nextnode].Ch;
        const uint64_t shortstop = stop - w.Pos > Shortwalk ? w.Pos + Shortwalk : stop;
        uint64_t ckinterval = Ckinterval;
        uint64_t nextck = Lastcheckpoint() + ckinterval;
        uint32_t id = Walk<L>(v, w, nextck, ckinterval, shortstop, ch);
        if (id == None && w.Nextnode != 0 && w.Pos < stop) {
          id = Walklong<L>(v, w, nextck, ckinterval, stop);
        }
        if (id == None) break;
        // A new record, ending at pos - 1. One that starts after the head
        // needs the ring's entries for its start and the node before.
        const uint64_t start = w.Pos - v.Table[w.Row + Rowleftlen];
        if (!Locate(v, start, freshmatch, freshpred, freshrow)) {
          Gobackbefore(w, start - 1);
          if constexpr (Ischecksteps) Assertsteploop(w);
          fresh = false;
          break;
        }
        Takerecord(w, id);
        fresh = true;
        freshstart = start;
        if (id == quickid && left > 0 && Isquickstart(w, start + quicklen + maxleft - 1)) {
          const uint64_t made = Quicksteps<L>(w, left, start, freshmatch, freshpred, freshrow);
          left -= made;
          if (left == 0) goto done;
          startnode = 0;  // it may have been rewritten since
          fresh = false;
          break;
        }
        // Bounds rise from the top, so one that holds here holds on. An
        // answer known at once is not kept: the rewrite would drop it.
        known = Min(id, emptyid) <= bound;
        if (known && left > 0) break;
        Keeprecord(v, w, id, v.Table[w.Row + Rowleftlen], freshmatch, freshpred, freshrow, start);
        if (known) break;
      }
    }

    // The answer, and its rewrite.
    const rules::Rule* rule;
    uint32_t id;
    uint64_t s;
    Chlstref match, pred;
    uint32_t row;
    if (left == 0) {  // asked for no step: only whether one applies
      ended = w.Lastid >= emptyid && emptyid == None;
      break;
    }
    if (w.Lastid < emptyid) {
      id = w.Lastid;
      rule = Rulebyid[id];
      if (fresh) {
        s = freshstart;
        match = freshmatch;
        pred = freshpred;
        row = freshrow;
      } else {
        const Record& rec = v.Records[w.Reccnt - 1];
        s = rec.Start;
        match = rec.Matchptr;
        pred = rec.Predptr;
        row = rec.Row;
      }
    } else if (emptyid != None) {
      rule = Rulebyid[emptyid];
      id = emptyid;
      s = 0;
      match = Fstchlstelmptr;
      pred = 0;
      row = 0;
    } else {
      ended = true;
      break;
    }
    const uint32_t l = rule->Leftlen;
    const uint32_t r = rule->Rightlen;
    Last = {rule, id, s, {match, pred}};
    if (l == r) {
      Overwritenodes(v.Nodes, match, rule->Rightptr, l > 0 ? rule->Rightptr[0] : 0, l);
    } else {
      Rewriteoccurrence(rule, {match, pred});
      v.Nodes = Nodebase;  // the first node block may just have been made
    }

    // The resume: the walk goes on at s.
    Keepaheadafter(w, s, l, maxleft);
    Shiftknowledge(w, s, l, r);
    startnode = 0;
    Chlstref at;
    if (l > 0 && r > 0) {
      at = match;
      startnode = match;
      startch = rule->Rightptr[0];
    } else {
      at = pred != 0 ? v.Nodes[pred].Nextptr : Fstchlstelmptr;
    }
    Resumewalk(v, w, s, at, row);
    if constexpr (Ischecksteps) Assertsteploop(w);
    --left;
    if (rule->Isterm) {
      ended = true;
      break;
    }
    if (left == 0) break;
  }
done:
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
  // A word that is not shorter to begin with is not counted to the end: it
  // rarely shrinks below that, and counting a large one costs a pass.
  Startlen = 0;
  for (Chlstref p = Fstchlstelmptr; p != 0 && Startlen < Shortbeforeempty;) {
    ++Startlen;
    p = Nodebase[p].Nextptr;
  }
  if (Startlen >= Shortbeforeempty) Shortbeforeempty = 0;
  Buildautomaton(Rulebyid, cnt);
  // The ring holds a left side and the checkpoint interval before it.
  uint64_t ringsize = Stepsearch.Ringsize;
  while (ringsize < 2 * uint64_t{Maxleft} + 4) ringsize *= 2;
  Beginwalkmemory(Rulebyid, cnt, ringsize);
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
    ok = k < w.Reccnt && rec.Id == rep[q] && rec.End == q && rec.Start + Rulebyid[rec.Id]->Leftlen == q + 1 &&
         rec.Matchptr == node[rec.Start] && rec.Predptr == nodebefore(rec.Start) &&
         rec.Row == state[rec.Start];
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
