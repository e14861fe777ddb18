// The step search used by the interpreter: one automaton over all left sides
// serves every rule of a step, and a step rescans only what the last rewrite
// can have changed. It gives exactly the answers of the direct scan
// (Findstep in matchsearch.h).
#ifndef TAVRI_WORD_STEPSEARCH_H_
#define TAVRI_WORD_STEPSEARCH_H_

#include "rules/rulelist.h"
#include "word/matchsearch.h"

namespace word {

// Prepares the search for the final rule list and the current word. Returns
// false when the rule set is too large for the automaton; the caller then
// searches with Findstep.
bool Beginstepsearch();

// Runs at most maxsteps steps of the algorithm on the word, going on from
// where the last call stopped: in each, the first rule of the list whose
// left side occurs in the word replaces its leftmost occurrence. Returns the
// number of steps made; sets ended once no rule applies or a terminating
// rule has been applied (nothing is to be called after that).
// REQUIRES: Beginstepsearch returned true; nothing else changed the word
// since.
uint64_t Runsteps(uint64_t maxsteps, bool& ended);

// What the last step of Runsteps did; false if the last call made no step.
bool Stepsearchlaststep(Stepreport& r);

// Checks what the search keeps of the word against the word: the
// checkpoints, records and ring entries of positions the walk has passed
// since the last rewrite name the nodes and automaton states that are
// there. Tests only.
bool Stepsearchconsistent();

// Releases what Beginstepsearch allocated. Tests only.
void Endstepsearch();

// Entries of the ring of recent positions, at least (a power of two); tests
// make it small to exercise the paths taken when the ring has lost entries.
extern uint64_t Stepsearchringsize;

}  // namespace word

#endif  // TAVRI_WORD_STEPSEARCH_H_
