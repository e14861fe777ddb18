#include "word/interpreter.h"

#include "word/rewrite.h"
#include "word/stepsearch.h"

namespace word {

namespace {

// A rule set too large for the automaton is searched by the direct scan.
bool Isdirectscan = false;
Stepreport Directlast = {nullptr, 0, 0, {0, 0}};

uint64_t Directsteps(uint64_t maxsteps, bool& ended) {
  uint64_t steps = 0;
  Directlast.Rule = nullptr;
  while (steps < maxsteps) {
    Matchpos m;
    const rules::Rule* r = Findstep(m);
    if (r == nullptr) {
      ended = true;
      Directlast.Rule = nullptr;
      break;
    }
    Directlast.Rule = r;
    Directlast.At = m;
    Rewriteoccurrence(r, m);
    Followrewrite();  // the next search goes on with the scan's copy
    ++steps;
    if (r->Isterm) {
      ended = true;
      break;
    }
  }
  return steps;
}

}  // namespace

void Beginsteps() { Isdirectscan = !Beginstepsearch(); }

uint64_t Makesteps(uint64_t maxsteps, bool& ended) {
  ended = false;
  if (Isdirectscan) return Directsteps(maxsteps, ended);
  return Runsteps(maxsteps, ended);
}

bool Laststep(Stepreport& r) {
  if (!Isdirectscan) return Stepsearchlaststep(r);
  r = Directlast;
  if (r.Rule == nullptr) return false;
  // The scan keeps no positions: count them (the rule list too).
  r.Ruleid = 0;
  for (const rules::Rule* p = rules::Fstruleptr; p != r.Rule; p = p->Nextptr) ++r.Ruleid;
  r.Pos = 0;
  if (r.At.Predptr != 0) {  // the node before is still where it was
    r.Pos = 1;
    for (Chlstref p = Fstchlstelmptr; p != r.At.Predptr; p = Nodebase[p].Nextptr) ++r.Pos;
  }
  return true;
}

void Interpret() {
  Beginsteps();
  bool ended = false;
  Makesteps(~uint64_t{0}, ended);
}

}  // namespace word
