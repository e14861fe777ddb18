// An index over the word for watching a run: the word cut into segments of
// consecutive positions (32 to 128 of them, fewer only in a word that
// short), each with its first node, its length and its hash, held in a
// balanced tree ordered by position that sums lengths and hashes over every
// subtree. It finds the node at any position, and gives the length and the
// hash of the whole word, in O(segment size + log n); a rewrite is taken in
// by repairing only the segments it touched. The chain itself is singly
// linked, so this is how a trace finds what stands before a rewrite.
#ifndef TAVRI_TRACE_WORDINDEX_H_
#define TAVRI_TRACE_WORDINDEX_H_

#include <cstdint>

#include "rules/rulelist.h"
#include "word/wordstore.h"

namespace trace {

// Builds the index over the current word, replacing any earlier one. Walks
// the whole word.
void Buildwordindex();

// Takes in the step just made: rule r replaced its left side at position
// pos by its right side. Walks at most about 2 segments and the two sides.
// REQUIRES: the index was built or repaired for the word before the step.
void Repairwordindex(uint64_t pos, const rules::Rule* r);

// The node at position pos (from 0). REQUIRES: pos < Indexedlength().
word::Chlstref Nodeatpos(uint64_t pos);

// The length and the hash (see wordhash.h) of the indexed word.
uint64_t Indexedlength();
uint64_t Indexedhash();

// Gives the index's storage back.
void Dropwordindex();

}  // namespace trace

#endif  // TAVRI_TRACE_WORDINDEX_H_
