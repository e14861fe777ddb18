#include "cases/caserun.h"

#include "rules/rulelist.h"
#include "trace/loopguard.h"
#include "trace/startword.h"
#include "trace/wordcopy.h"
#include "trace/wordhash.h"
#include "trace/wordindex.h"
#include "word/interpreter.h"
#include "word/wordstore.h"

namespace cases {

namespace {

bool Ishashbase = false;  // the hash base is chosen once a process

// A word store with more nodes than this is given back before the next
// case; a smaller one is kept, its nodes reused through the free-node
// list, which spares a small case the system calls of a fresh store.
constexpr uint64_t Keptnodes = uint64_t{1} << 20;

// Steps a case first runs without the loop guard, at the core's full speed:
// most cases end within them. One that does not runs again from its start
// with the guard, so that a repeat is named from step 0 as before.
constexpr uint64_t Unguardedsteps = uint64_t{1} << 16;

uint64_t Mostgrowth = 0;  // the most a step can lengthen the word

// The unguarded run: true when the run ended within it (out set, the word
// left in the store), false when it has to run again with the guard.
bool Rununguarded(uint64_t n, uint64_t steplimit, uint64_t lengthlimit, Runoutcome& out) {
  uint64_t most = steplimit < Unguardedsteps ? steplimit : Unguardedsteps;
  // No step of it may take the word past the length limit.
  if (n > lengthlimit) return false;
  if (Mostgrowth > 0 && (lengthlimit - n) / Mostgrowth < most)
    most = (lengthlimit - n) / Mostgrowth;
  word::Beginsteps();
  bool ended = false;
  const uint64_t made = word::Makesteps(most, ended);
  if (!ended) word::Makesteps(0, ended);
  if (!ended) return false;
  out = {Runend::Ended, made, 0, trace::Walkwordlength()};
  return true;
}

}  // namespace

void Beginrules() {
  Mostgrowth = 0;
  for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) {
    if (r->Rightlen > r->Leftlen && r->Rightlen - r->Leftlen > Mostgrowth) {
      Mostgrowth = r->Rightlen - r->Leftlen;
    }
  }
}

void Resetcore() {
  word::Resetwordstore();
  word::Endsteps();
}

Runoutcome Runcase(const uint8_t* w, uint64_t n, uint64_t steplimit, uint64_t lengthlimit) {
  if (word::Usednodecnt() > Keptnodes) Resetcore();
  Runoutcome out = {Runend::Limit, 0, 0, 0};
  trace::Replaceword(w, n);
  if (Rununguarded(n, steplimit, lengthlimit, out)) return out;
  trace::Replaceword(w, n);
  if (!Ishashbase) {
    trace::Choosehashbase();
    Ishashbase = true;
  }
  trace::Buildwordindex();
  uint64_t len = trace::Indexedlength();
  trace::Keepstartword(len);
  word::Beginsteps();
  trace::Beginexactguard();

  // The exact guard notices a repeat at the step where it happens.
  uint64_t steps = 0;
  for (;;) {
    if (steps == steplimit) {
      // Stopped, or ended: asked for no step, Makesteps tells which.
      bool ended = false;
      word::Makesteps(0, ended);
      if (ended) out.End = Runend::Ended;
      break;
    }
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
      out.End = Runend::Loop;
      out.Loopfrom = from;
      steps = to;
      break;
    }
  }
  trace::Endloopguard();
  out.Steps = steps;
  out.Length = len;
  return out;
}

void Copyfinalword(driver::Growarray<uint8_t>& out, uint64_t len) { trace::Copyword(out, len); }

}  // namespace cases
