#include "cases/caserun.h"

#include "trace/loopguard.h"
#include "trace/runlength.h"
#include "trace/wordcopy.h"
#include "trace/wordhash.h"
#include "word/interpreter.h"
#include "word/wordstore.h"

namespace cases {

namespace {

bool Ishashbase = false;           // the hash base is chosen once a process
bool Isbegun = false;              // the steps were begun on the rule list
uint64_t Growth = trace::Nobound;  // the most a step of the rule list adds

// A word store with more nodes than this is given back before the next
// case; a smaller one is kept, its nodes reused through the free-node
// list, which spares a small case the system calls of a fresh store.
constexpr uint64_t Keptnodes = uint64_t{1} << 20;

}  // namespace

void Resetcore() {
  trace::Endloopguard();
  word::Endsteps();
  word::Resetwordstore();
  Isbegun = false;
  Growth = trace::Nobound;
}

Runoutcome Runcase(const uint8_t* w, uint64_t n, uint64_t steplimit, uint64_t lengthlimit) {
  if (word::Usednodecnt() > Keptnodes) Resetcore();
  if (!Ishashbase) {
    trace::Choosehashbase();
    Ishashbase = true;
  }
  trace::Replaceword(w, n);
  // What the steps built for the rule list (the automaton) serves every
  // case of the list.
  if (Isbegun) {
    word::Restartsteps();
  } else {
    word::Beginsteps();
    Isbegun = true;
  }
  if (Growth == trace::Nobound) Growth = trace::Mostgrowth();
  const trace::Guardoutcome o = trace::Runguarded({steplimit, lengthlimit, nullptr, w, n, Growth});
  Runoutcome out = {Runend::Ended, o.Steps, o.Loopfrom, o.Length};
  switch (o.End) {
    case trace::Guardend::Ended: break;
    case trace::Guardend::Limit: out.End = Runend::Limit; break;
    case trace::Guardend::Toolong: out.End = Runend::Length; break;
    case trace::Guardend::Loop: out.End = Runend::Loop; break;
  }
  return out;
}

void Copyfinalword(driver::Growarray<uint8_t>& out, uint64_t len) { trace::Copyword(out, len); }

bool Isfinalword(const uint8_t* e, uint64_t n, uint64_t& diff) {
  diff = 0;
  word::Chlstref p = word::Fstchlstelmptr;
  while (p != 0 && diff < n && word::Nodebase[p].Ch == e[diff]) {
    p = word::Nodebase[p].Nextptr;
    ++diff;
  }
  return p == 0 && diff == n;
}

}  // namespace cases
