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

}  // namespace trace

#endif  // TAVRI_TRACE_TRACE_TESTING_H_
