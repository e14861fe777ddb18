#include "cases/caserun.h"

#include "trace/loopguard.h"
#include "trace/startword.h"
#include "trace/wordcopy.h"
#include "trace/wordhash.h"
#include "trace/wordindex.h"
#include "word/interpreter.h"
#include "word/word_testing.h"

namespace cases {

namespace {

constexpr uint64_t Nolimit = ~uint64_t{0};

bool Ishashbase = false;  // the hash base is chosen once a process

// A word store with more nodes than this is given back before the next
// case; a smaller one is kept, its nodes reused through the free-node
// list, which spares a small case the system calls of a fresh store.
constexpr uint64_t Keptnodes = uint64_t{1} << 20;

}  // namespace

void Resetcore() {
  word::Resetwordstore();
  word::Endsteploop();
}

Runoutcome Runcase(const uint8_t* w, uint64_t n, uint64_t steplimit, uint64_t lengthlimit) {
  if (word::Usednodecnt() > Keptnodes) Resetcore();
  trace::Replaceword(w, n);
  if (!Ishashbase) {
    trace::Choosehashbase();
    Ishashbase = true;
  }
  trace::Buildwordindex();
  uint64_t len = trace::Indexedlength();
  trace::Keepstartword(len);
  word::Beginsteps();
  trace::Beginloopguard(false);

  // The cycle check notices a repeat at most about twice as many steps
  // after it happened as it took to get there: the run goes on up to 3
  // times the limit to find every repeat that happens within it.
  const uint64_t bound = steplimit < Nolimit / 4 ? 3 * steplimit + 3 : Nolimit;
  Runoutcome out = {Runend::Limit, 0, 0, 0};
  uint64_t steps = 0;
  for (;;) {
    if (steps == bound) break;
    bool ended = false;
    if (word::Makesteps(1, ended) == 0) {
      out.End = Runend::Ended;
      break;
    }
    word::Stepreport r;
    word::Laststep(r);
    ++steps;
    len += uint64_t{r.Rule->Rightlen} - r.Rule->Leftlen;
    if (r.Rule->Isterm || ended) {
      out.End = Runend::Ended;
      break;
    }
    if (len > lengthlimit) {
      out.End = Runend::Length;
      break;
    }
    trace::Repairwordindex(r.Pos, r.Rule);
    uint64_t from, to;
    if (trace::Checkloop(steps, from, to)) {
      trace::Findfirstrepeat(from, to);
      out.End = Runend::Loop;
      out.Loopfrom = from;
      steps = to;
      break;
    }
  }
  out.Steps = steps;
  out.Length = len;
  if (steps > steplimit || (out.End == Runend::Limit && steps == bound)) {
    out.End = Runend::Limit;
    out.Steps = steplimit;
  }
  return out;
}

void Copyfinalword(trace::Growarray<uint8_t>& out, uint64_t len) { trace::Copyword(out, len); }

}  // namespace cases
