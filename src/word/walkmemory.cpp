#include "word/walkmemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/heap.h"
#include "word/word_testing.h"

namespace word {

Walkstate W = {.Pos = 0, .Nextnode = 0, .Row = 0, .Lastid = None, .Postmin = None,
               .Reccnt = 0, .Segcnt = 0, .Globalshift = 0};
Ringelm* Ring = nullptr;
uint64_t Ringmask = 0;
Record* Records = nullptr;
Segment* Segs = nullptr;
Checkpoint* Checkpoints = nullptr;
uint64_t Ckcnt = 0;
uint64_t Ckinterval = 0;

Stepsearchsettings Stepsearchtesting = Stepsearchdefaults;

namespace {

uint64_t Ckcap = 0;

}  // namespace

void Beginwalkmemory(uint64_t ringsize, uint32_t reccnt, uint32_t segcnt) {
  Endwalkmemory();
  Ring = static_cast<Ringelm*>(driver::Getheapmemory(ringsize * sizeof(Ringelm)));
  Ringmask = ringsize - 1;
  for (uint64_t i = 0; i < ringsize; ++i) Ring[i].Pos = Nopos;
  // Going back to a checkpoint rereads up to Ckinterval positions, which
  // refill the ring's entries back to there.
  Ckinterval = ringsize / 2;
  Ckcap = 64;
  if (Ckcap > Stepsearchtesting.Ckmaxcnt) Ckcap = Stepsearchtesting.Ckmaxcnt < 2 ? 2 : Stepsearchtesting.Ckmaxcnt;
  Checkpoints = static_cast<Checkpoint*>(driver::Getheapmemory(Ckcap * sizeof(Checkpoint)));
  Records = static_cast<Record*>(driver::Getheapmemory(reccnt * sizeof(Record)));
  Segs = static_cast<Segment*>(driver::Getheapmemory(segcnt * sizeof(Segment)));
}

void Endwalkmemory() {
  std::free(Ring);
  std::free(Checkpoints);
  std::free(Records);
  std::free(Segs);
  Ring = nullptr;
  Checkpoints = nullptr;
  Records = nullptr;
  Segs = nullptr;
  Ckcnt = Ckcap = 0;
  W = {.Pos = 0, .Nextnode = 0, .Row = 0, .Lastid = None, .Postmin = None,
       .Reccnt = 0, .Segcnt = 0, .Globalshift = 0};
}

void Restartwalk() {
  Ckcnt = 0;
  Pushcheckpoint(0, 0, 0);
  W = {.Pos = 0, .Nextnode = Fstchlstelmptr, .Row = 0, .Lastid = None, .Postmin = None,
       .Reccnt = 0, .Segcnt = 1, .Globalshift = 0};
  Segs[0] = {Neverend, 0};  // nothing is known of the word yet
}

void Pushcheckpoint(uint64_t pos, Chlstref node, uint32_t row) {
  if (Ckcnt == Ckcap && Ckcap >= Stepsearchtesting.Ckmaxcnt) {
    // Enough of them: they would cost more than the word they serve.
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
  Checkpoints[Ckcnt++] = {pos, node, row};
}

void Shiftsegments(Walkstate& w, uint32_t l, uint32_t r, uint64_t dirtyend) {
  // The old walk read up to oldend; what it read after its last record (the
  // occurrence rewritten) now ends at newend and holds no report below
  // Postmin.
  const uint64_t oldend = w.Pos;
  while (w.Segcnt > 1 && Segs[w.Segcnt - 1].End + w.Globalshift <= oldend) --w.Segcnt;
  w.Globalshift += uint64_t{r} - uint64_t{l};
  const uint64_t newend = oldend + (uint64_t{r} - uint64_t{l});
  while (w.Segcnt > 1 && Segs[w.Segcnt - 1].End + w.Globalshift <= dirtyend) --w.Segcnt;
  if (dirtyend < newend && w.Postmin < Segs[w.Segcnt - 1].Bound) {
    Segs[w.Segcnt++] = {newend - w.Globalshift, w.Postmin};
  }
  if (Segs[w.Segcnt - 1].Bound > 0) Segs[w.Segcnt++] = {dirtyend - w.Globalshift, 0};
}

void Gobackbefore(Walkstate& w, uint64_t pos) {
  uint64_t i = Ckcnt - 1;
  while (Checkpoints[i].Pos > pos) --i;  // the head is at 0
  const Checkpoint& ck = Checkpoints[i];
#ifdef TAVRI_CHECK_STEPS
  if (ck.Pos > pos || Segs[w.Segcnt - 1].Bound != 0) {
    // Walking on from there would not reach pos again, or would stop
    // before the records it drops are found again: it would never end.
    std::fputs("step loop: going back where it cannot go on\n", stderr);
    std::abort();
  }
#endif
  Resumewalk(Viewwalk(), w, ck.Pos, ck.Pos == 0 ? Fstchlstelmptr : ck.Node, ck.Row);
}

}  // namespace word
