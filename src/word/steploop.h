// The step loop: makes the steps of the algorithm on the word. One
// automaton over all left sides serves every rule of a step, and after a
// rewrite the search reads again only what the rewrite can have changed;
// each step finds exactly what the direct scan (Findstep) would.
#ifndef TAVRI_WORD_STEPLOOP_H_
#define TAVRI_WORD_STEPLOOP_H_

#include <cstdint>

#include "word/matchsearch.h"

namespace word {

// Prepares the loop for the final rule list and the current word.
void Beginsteploop();

// Starts the loop again on a word put in place of the one it was on,
// keeping the automaton and the memory Beginsteploop made for the rules.
// REQUIRES: Beginsteploop was called for the final rule list.
void Restartsteploop();

// Makes at most maxsteps steps, going on from where the last call stopped:
// in each, the first rule of the list whose left side occurs in the word
// replaces its leftmost occurrence. Returns the steps made; sets ended once
// no rule applies or a terminating rule has applied (nothing is to be
// called after that). Asked for no step, it makes none and sets ended when
// no rule applies.
// REQUIRES: Beginsteploop was called; nothing else changed the word since.
uint64_t Runsteploop(uint64_t maxsteps, bool& ended);

// What the last step of the last call did; false if it made none.
bool Steploopreport(Stepreport& r);

// Releases what Beginsteploop allocated.
void Endsteploop();

}  // namespace word

#endif  // TAVRI_WORD_STEPLOOP_H_
