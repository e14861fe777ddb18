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

// The first rule of the list whose left side occurs in the word, and its
// leftmost occurrence; null when no rule applies.
// REQUIRES: Beginstepsearch returned true; the answer of the previous call,
// if any, has been applied with Rewriteoccurrence and the word has not
// changed otherwise.
const rules::Rule* Nextstep(Matchpos& m);

// Releases what Beginstepsearch allocated. Tests only.
void Endstepsearch();

// Entries of the ring of recent positions, at least (a power of two); tests
// make it small to exercise the paths taken when the ring has lost entries.
extern uint64_t Stepsearchringsize;

}  // namespace word

#endif  // TAVRI_WORD_STEPSEARCH_H_
