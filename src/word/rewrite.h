// Rewriting one occurrence of a rule's left side in the word.
#ifndef TAVRI_WORD_REWRITE_H_
#define TAVRI_WORD_REWRITE_H_

#include <cstdint>

#include "rules/rulelist.h"
#include "word/matchsearch.h"
#include "word/wordstore.h"

namespace word {

// Replaces the occurrence at m of r's left side by r's right side: matched
// nodes are overwritten, surplus ones go to the free-node list in word
// order, missing ones are taken from it and filled from the last character
// backwards.
void Rewriteoccurrence(const rules::Rule* r, const Matchpos& m);

// The rewrite of sides of equal length n: the n nodes from first on take
// the characters of side; no link changes. nodes is Nodebase.
inline void Overwritenodes(Chlstelm* nodes, Chlstref first, const uint8_t* side, uint32_t n) {
  if (n == 0) return;
  for (uint32_t j = 0;;) {
    nodes[first].Ch = side[j];
    if (++j == n) return;  // the last node's link is not needed
    first = nodes[first].Nextptr;
  }
}

}  // namespace word

#endif  // TAVRI_WORD_REWRITE_H_
