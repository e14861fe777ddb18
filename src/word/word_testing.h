// Test seam of the word subsystem: drops the word store and every block, so
// that a test starts from the store of process start. Tests only.
#ifndef TAVRI_WORD_WORD_TESTING_H_
#define TAVRI_WORD_WORD_TESTING_H_

#include <cstdint>

namespace word {

void Resetwordstore();

// Nodes handed out of the reserved range so far, the null node included.
uint64_t Usednodecnt();

}  // namespace word

#endif  // TAVRI_WORD_WORD_TESTING_H_
