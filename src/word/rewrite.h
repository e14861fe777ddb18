// Rewriting one occurrence of a rule's left side in the word.
#ifndef TAVRI_WORD_REWRITE_H_
#define TAVRI_WORD_REWRITE_H_

#include "rules/rulelist.h"
#include "word/matchsearch.h"

namespace word {

// Replaces the occurrence at m of r's left side by r's right side: matched
// nodes are overwritten, surplus ones go to the free-node list in word
// order, missing ones are taken from it and filled from the last character
// backwards.
void Rewriteoccurrence(const rules::Rule* r, const Matchpos& m);

}  // namespace word

#endif  // TAVRI_WORD_REWRITE_H_
