#include "word/interpreter.h"

#include "word/steploop.h"

// The steps themselves are made by the step loop (steploop.cpp); what a
// step does to the word is in rewrite.cpp. The direct scan of
// matchsearch.cpp finds the same steps one rule at a time; the tests hold
// the step loop to it.
namespace word {

void Beginsteps() { Beginsteploop(); }

uint64_t Makesteps(uint64_t maxsteps, bool& ended) { return Runsteploop(maxsteps, ended); }

bool Laststep(Stepreport& r) { return Steploopreport(r); }

void Interpret() {
  Beginsteps();
  bool ended = false;
  Makesteps(~uint64_t{0}, ended);
}

}  // namespace word
