// Rewriting one occurrence of a rule's left side in the word.
#ifndef TAVRI_WORD_REWRITE_H_
#define TAVRI_WORD_REWRITE_H_

#include <cstdint>

#include "rules/rulelist.h"
#include "word/matchsearch.h"
#include "word/wordstore.h"

namespace word {

// What the rewrites of Rewriteoccurrence have added to the word's length,
// summed from process start, modulo 2^64 (a rewrite that shortens the word
// subtracts). Rewrites of equal sides change no length, so the difference
// of two readings is how much the steps between them lengthened the word:
// a program that knows the length at one step knows it at every later one
// without a walk.
extern uint64_t Rewritegrowth;

// Replaces the occurrence at m of r's left side by r's right side: matched
// nodes are overwritten, surplus ones go to the free-node list in word
// order, missing ones are taken from it and filled from the last character
// backwards. (The step loop rewrites sides of equal length with
// Overwritenodes, which spares the links.)
void Rewriteoccurrence(const rules::Rule* r, const Matchpos& m);

// The rewrite of sides of equal length n: the n nodes from first on take
// the characters of side; no link changes. nodes is Nodebase. side0 is
// side[0] when n > 0: a loop that writes the same side again and again
// keeps it in a register, which the stores into the word would otherwise
// make the compiler read again (3% of the instructions of such a loop).
inline void Overwritenodes(Chlstelm* nodes, Chlstref first, const uint8_t* side, uint8_t side0,
                           uint32_t n) {
  if (n == 0) return;
  nodes[first].Ch = side0;
  for (uint32_t j = 1; j < n; ++j) {  // the last node's link is not needed
    first = nodes[first].Nextptr;
    nodes[first].Ch = side[j];
  }
}

}  // namespace word

#endif  // TAVRI_WORD_REWRITE_H_
