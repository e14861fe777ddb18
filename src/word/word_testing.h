// Test seam of the word subsystem: drops the word store and every block, so
// that a test starts from the store of process start. Tests only.
#ifndef TAVRI_WORD_WORD_TESTING_H_
#define TAVRI_WORD_WORD_TESTING_H_

#include <cstdint>

namespace word {

// Also drops what the direct scan keeps of the word.
void Resetwordstore();

// Drops the direct scan's copy of the word. Called by Resetwordstore.
void Resetmatchsearch();

}  // namespace word

#endif  // TAVRI_WORD_WORD_TESTING_H_
