// Test seams of the trace component. Tests only.
#ifndef TAVRI_TRACE_TRACE_TESTING_H_
#define TAVRI_TRACE_TRACE_TESTING_H_

#include <cstdint>

namespace trace {

// Puts the settings of tavri-trace back to their defaults.
void Resettracesettings();

// Checks the word index against the word: every segment's first node,
// length, bounds and hash, the tree's order and every subtree's sums.
bool Wordindexconsistent();

// Segments in the word index.
uint64_t Wordindexsegcnt();

// Segments the repairs have made since the index was built.
uint64_t Wordindexmadecnt();

// The loop guard compares its hashes under this mask: all ones in a run; a
// test narrows it so that different words share hashes.
extern uint64_t Loophashmask;

// The longest stretch of steps in which the run guard looks for the first
// repeat a step at a time; a longer one is first cut into shorter ones.
extern uint64_t Loopfinespan;

// The room in bytes of the words the run guard keeps along the run; a test
// narrows it so that short words are kept as long ones are.
extern uint64_t Loopcopyroom;

}  // namespace trace

#endif  // TAVRI_TRACE_TRACE_TESTING_H_
