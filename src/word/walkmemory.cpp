#include "word/walkmemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/growarray.h"
#include "driver/heap.h"
#include "word/searchsettings.h"

namespace word {

namespace {

// The walk before its first step: at the head of the word, nothing kept.
constexpr Walkstate Startwalk = {.Pos = 0,
                                 .Nextnode = 0,
                                 .Row = 0,
                                 .Lastid = None,
                                 .Postmin = None,
                                 .Reccnt = 0,
                                 .Segcnt = 0,
                                 .Globalshift = 0,
                                 .Dirtybase = 0,
                                 .Stair = 0,
                                 .Resyncgap = Firstresyncgap};

}  // namespace

Walkstate W = Startwalk;
uint32_t Postprior = None;
uint64_t Ringfrom = 0;
Ringelm* Ring = nullptr;
uint64_t Ringmask = 0;
Record* Records = nullptr;
Segment* Segs = nullptr;
Checkpoint* Checkpoints = nullptr;
uint64_t Ckcnt = 0;
uint64_t Lastckpos = 0;
uint64_t Ckinterval = 0;
Checkpoint* Ahead = nullptr;
uint64_t Aheadcnt = 0;
Stair* Stairs = nullptr;
uint32_t Staircnt = 0;

namespace {

uint64_t Ckcap = 0;
uint64_t Aheadcap = 0;

}  // namespace

void Beginwalkmemory(const rules::Rule* const* rules, uint32_t cnt, uint64_t ringsize) {
  Endwalkmemory();
  Ring = static_cast<Ringelm*>(driver::Getheapmemory(ringsize * sizeof(Ringelm)));
  Ringmask = ringsize - 1;
  for (uint64_t i = 0; i < ringsize; ++i) Ring[i].Pos = Nopos;
  // Going back to a checkpoint rereads up to Ckinterval positions, which
  // refill the ring's entries back to there; a stretch kept beyond a
  // rewrite is as long, and the walk reads one whole where it cannot jump
  // over it: so no longer than 2048 positions either.
  Ckinterval = ringsize / 2 < 2048 ? ringsize / 2 : 2048;
  Ckcap = 64;
  if (Ckcap > Stepsearch.Ckmaxcnt) {
    Ckcap = Stepsearch.Ckmaxcnt < 2 ? 2 : Stepsearch.Ckmaxcnt;
  }
  Checkpoints = static_cast<Checkpoint*>(driver::Getheapmemory(Ckcap * sizeof(Checkpoint)));
  Aheadcap = 64;
  Ahead = static_cast<Checkpoint*>(driver::Getheapmemory(Aheadcap * sizeof(Checkpoint)));
  Aheadcnt = 0;
  // At most a record for every rule; segments: one for every bound, which
  // rise strictly, and two more.
  Records = static_cast<Record*>(driver::Getheapmemory((uint64_t{cnt} + 1) * sizeof(Record)));
  Segs = static_cast<Segment*>(driver::Getheapmemory((uint64_t{cnt} + 4) * sizeof(Segment)));
  // A stair at every rule whose left side is longer than those before it.
  Stairs = static_cast<Stair*>(driver::Getheapmemory((uint64_t{cnt} + 1) * sizeof(Stair)));
  Staircnt = 0;
  for (uint32_t id = 0; id < cnt; ++id) {
    if (Staircnt == 0 || rules[id]->Leftlen > Stairs[Staircnt - 1].Len) {
      Stairs[Staircnt++] = {rules[id]->Leftlen, id};
    }
  }
}

void Endwalkmemory() {
  driver::Freeheapmemory(Ring);
  driver::Freeheapmemory(Checkpoints);
  driver::Freeheapmemory(Ahead);
  driver::Freeheapmemory(Records);
  driver::Freeheapmemory(Segs);
  driver::Freeheapmemory(Stairs);
  Ring = nullptr;
  Checkpoints = nullptr;
  Ahead = nullptr;
  Records = nullptr;
  Segs = nullptr;
  Stairs = nullptr;
  Ckcnt = Ckcap = 0;
  Aheadcnt = Aheadcap = 0;
  Staircnt = 0;
  W = Startwalk;
  Postprior = None;
  Ringfrom = 0;
}

void Restartwalk() {
  Ckcnt = 0;
  Pushcheckpoint(0, 0, 0, None);
  Aheadcnt = 0;
  W = {.Pos = 0,
       .Nextnode = Fstchlstelmptr,
       .Row = 0,
       .Lastid = None,
       .Postmin = None,
       .Reccnt = 0,
       .Segcnt = 1,
       .Globalshift = 0,
       .Dirtybase = 0,
       .Stair = Staircnt,
       .Resyncgap = Firstresyncgap};
  Postprior = None;
  Ringfrom = 0;
  Segs[0] = {Neverend, 0};  // nothing is known of the word yet
}

void Pushcheckpoint(uint64_t pos, Chlstref node, uint32_t row, uint32_t low) {
  if (Ckcnt > 0) Checkpoints[Ckcnt - 1].Low = low;
  if (Ckcnt == Ckcap && Ckcap >= Stepsearch.Ckmaxcnt) {
    // Enough of them: they would cost more than the word they serve. Each
    // one kept takes the stretch of the one after it.
    uint64_t kept = 0;
    for (uint64_t i = 0; i < Ckcnt; i += 2) {
      Checkpoints[kept] = Checkpoints[i];
      if (i + 1 < Ckcnt) Checkpoints[kept].Low = Min(Checkpoints[i].Low, Checkpoints[i + 1].Low);
      ++kept;
    }
    Ckcnt = kept;
    Ckinterval *= 2;
  }
  if (Ckcnt == Ckcap) driver::Growstorage(Checkpoints, Ckcnt, Ckcap, Ckcnt + 1);
  Checkpoints[Ckcnt++] = {pos, node, row, None};
  Lastckpos = pos;
}

void Passcheckpoint(uint64_t pos, Chlstref node, uint32_t row, uint32_t reccnt, uint32_t lastid,
                    uint32_t postmin) {
  Pushcheckpoint(pos, node, row, Sincecheckpoint(reccnt, lastid, postmin));
  Postprior = Min(Postprior, postmin);
}

void Checkpointhere(Walkstate& w) {
  if (Lastckpos == w.Pos) return;
  Passcheckpoint(w.Pos, w.Nextnode, w.Row, w.Reccnt, w.Lastid, w.Postmin);
  w.Postmin = None;
}

void Keepahead(Walkstate& w, uint64_t s, uint32_t l, uint32_t maxleft) {
  // From reach on, no occurrence overlaps the rewritten characters, and a
  // state is the same whatever they are: it depends on maxleft characters
  // at most.
  const uint64_t reach = s + l + maxleft;
  const uint64_t g = w.Globalshift;
  Dropaheadbefore(w, reach);
  uint64_t first = Ckcnt;
  while (first > 1 && Checkpoints[first - 1].Pos >= reach) --first;
  if (first < Ckcnt) {
    // Too many of them: those furthest away go.
    const uint64_t need = Aheadcnt + (Ckcnt - first) + 1;
    const uint64_t most = 4 * Stepsearch.Ckmaxcnt + 64;
    if (need > most) {
      const uint64_t drop = need - most < Aheadcnt ? need - most : Aheadcnt;
      std::memmove(Ahead, Ahead + drop, (Aheadcnt - drop) * sizeof(Checkpoint));
      Aheadcnt -= drop;
    }
    const uint64_t room = Aheadcnt + (Ckcnt - first) + 1;
    if (room > Aheadcap) driver::Growstorage(Ahead, Aheadcnt, Aheadcap, room);
    if (Aheadcnt == 0 || Ahead[Aheadcnt - 1].Pos + g != w.Pos) {
      Ahead[Aheadcnt++] = {w.Pos - g, w.Nextnode, w.Row, 0};
    }
    Checkpoints[Ckcnt - 1].Low = Sincecheckpoint(w);
    // A checkpoint where the walk stands is that end already.
    const uint64_t last = Lastckpos == w.Pos ? Ckcnt - 1 : Ckcnt;
    for (uint64_t i = last; i-- > first;) {
      const Checkpoint& c = Checkpoints[i];
      Ahead[Aheadcnt++] = {c.Pos - g, c.Node, c.Row, c.Low};
    }
  }
  Dropcheckpointsfrom(s);
}

bool Passahead(Walkstate& w) {
  Checkpointhere(w);
  const Checkpoint& top = Ahead[--Aheadcnt];
  if (Aheadcnt == 0 || top.Low < w.Lastid || w.Stair < Staircnt) return false;
  // No record in it: the reports there only bound those after the last.
  const Checkpoint& end = Ahead[Aheadcnt - 1];
  w.Postmin = top.Low;
  w.Pos = end.Pos + w.Globalshift;
  w.Nextnode = end.Node;
  w.Row = end.Row;
  Ringfrom = w.Pos;
  Checkpointhere(w);
  return true;
}

void Lowerbound(Walkstate& w, uint64_t end, uint32_t c) {
  if (end <= w.Pos) return;
  const uint64_t g = w.Globalshift;
  // The segments on top with a lower bound that end before end stay on
  // top; the one below them ends later or has a bound not below c.
  uint32_t k = w.Segcnt;
  while (k > 1 && Segs[k - 1].Bound < c && Segs[k - 1].End + g < end) --k;
  if (Segs[k - 1].Bound < c) return;  // a lower bound reaches beyond end
  // Below them, those that end by end are covered by c.
  uint32_t j = k;
  while (Segs[j - 1].End + g <= end) --j;  // the bottom one never ends
  const uint32_t topcnt = w.Segcnt - k;
  const bool isnew = Segs[j - 1].Bound > c;
  const uint32_t at = j + (isnew ? 1 : 0);
  std::memmove(Segs + at, Segs + k, topcnt * sizeof(Segment));
  if (isnew) Segs[j] = {end - g, c};
  w.Segcnt = at + topcnt;
}

void Foldstairs(Walkstate& w) {
  if (w.Stair >= Staircnt) return;
  Lowerbound(w, w.Dirtybase + w.Globalshift + Stairs[Staircnt - 1].Len - 1, Stairs[w.Stair].Id);
  w.Stair = Staircnt;
}

void Gobackbefore(Walkstate& w, uint64_t pos) {
  uint64_t i = Ckcnt - 1;
  while (Checkpoints[i].Pos > pos) --i;  // the head is at 0
  const Checkpoint& ck = Checkpoints[i];
#ifdef TAVRI_CHECK_STEPS
  if (ck.Pos > pos) {
    // Walking on from there would not reach pos again: it would never end.
    std::fputs("step loop: going back where it cannot go on\n", stderr);
    std::abort();
  }
#endif
  // The records from the checkpoint on go, so the walk must not take an
  // answer before it is back where it was; the stairs begin again.
  const uint64_t was = w.Pos;
  Dropcheckpointsfrom(ck.Pos + 1);  // the walk passes their positions again
  Resumewalk(Viewwalk(), w, ck.Pos, ck.Pos == 0 ? Fstchlstelmptr : ck.Node, ck.Row);
  w.Postmin = None;  // nothing read from the checkpoint on
  Lowerbound(w, was, 0);
  if (w.Stair < Staircnt) w.Stair = 0;
}

}  // namespace word
