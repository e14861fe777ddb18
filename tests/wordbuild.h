// Builds a word in the word store directly, node by node from the free-node
// list, for harnesses that do not go through the input loader.
#ifndef TAVRI_TESTS_WORDBUILD_H_
#define TAVRI_TESTS_WORDBUILD_H_

#include <cstddef>
#include <cstdint>

#include "word/wordstore.h"

namespace testutil {

// REQUIRES: the word is empty.
inline void Buildword(const uint8_t* bytes, size_t n) {
  word::Chlstref first = 0, last = 0;
  for (size_t i = 0; i < n; ++i) {
    word::Chlstref node = word::Getempchlstelm();
    word::Nodebase[node].Ch = bytes[i];
    word::Nodebase[node].Nextptr = 0;
    if (last != 0) word::Nodebase[last].Nextptr = node;
    else first = node;
    last = node;
  }
  word::Fstchlstelmptr = first;
}

}  // namespace testutil

#endif  // TAVRI_TESTS_WORDBUILD_H_
