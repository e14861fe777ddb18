// The Markov interpreter: rewrites the word in place by the rule list.
#ifndef TAVRI_WORD_INTERPRETER_H_
#define TAVRI_WORD_INTERPRETER_H_

#include <cstdint>

#include "word/stepreport.h"

namespace word {

// Fourth phase of a run. In each step the first rule that applies replaces
// the leftmost occurrence of its left side by its right side; the run ends
// after a terminating rule or when no rule applies. No step limit.
void Interpret();

// The same run a part at a time, for programs that watch it. Beginsteps
// prepares the search for the final rule list and the current word.
void Beginsteps();

// Starts the steps again on a word put in place of the one they were made
// on, as Beginsteps does, keeping what it built for the rule list (the
// automaton). REQUIRES: Beginsteps was called for the final rule list.
void Restartsteps();

// Makes at most maxsteps steps, going on from where the last call stopped;
// returns the steps made. Sets ended once no rule applies or a terminating
// rule has applied; nothing is to be called after that. Asked for no step,
// it makes none and sets ended when no rule applies.
// REQUIRES: Beginsteps was called; nothing else changed the word since.
uint64_t Makesteps(uint64_t maxsteps, bool& ended);

// Whether a rule applies to the word as it stands: after a run stopped by
// a limit, this tells a run that would go on from one that has ended.
// REQUIRES: as for Makesteps.
bool Anyruleapplies();

// What the last step of Makesteps did; false when its last call made none.
bool Laststep(Stepreport& r);

// Releases what Beginsteps and the steps since allocated; the word and the
// rule list stay. A program that runs many words calls it before the next
// word's Beginsteps.
void Endsteps();

}  // namespace word

#endif  // TAVRI_WORD_INTERPRETER_H_
