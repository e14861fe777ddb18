// The Markov interpreter: rewrites the word in place by the rule list.
#ifndef TAVRI_WORD_INTERPRETER_H_
#define TAVRI_WORD_INTERPRETER_H_

#include "rules/rulelist.h"
#include "word/matchsearch.h"

namespace word {

// Fourth phase of a run. In each step the first rule that applies replaces
// the leftmost occurrence of its left side by its right side; the run ends
// after a terminating rule or when no rule applies. No step limit.
void Interpret();

// Replaces the occurrence at m of r's left side by r's right side: matched
// nodes are overwritten, surplus ones go to the free-node list in word
// order, missing ones are taken from it and filled from the last character
// backwards.
void Rewriteoccurrence(const rules::Rule* r, const Matchpos& m);

}  // namespace word

#endif  // TAVRI_WORD_INTERPRETER_H_
