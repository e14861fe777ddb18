// One walk over the text from its start, taking the offsets in ascending
// order: offsets that come ascending already (as those of rules mostly
// do) are not sorted.
#include "rules/textplace.h"

#include <algorithm>
#include <cstdlib>

#include "driver/heap.h"

namespace rules {

namespace {

// The walk: the line that begins at Linestart is line Line; bytes before
// At are counted.
struct Walk {
  uint64_t Line = 1;
  uint64_t Linestart = 0;
  uint64_t At = 0;
};

Textplace Walkto(const uint8_t* text, uint64_t size, Walk& w, uint64_t ofs) {
  for (; w.At < ofs; ++w.At) {
    const uint8_t c = text[w.At];
    if (c == '\n' || (c == '\r' && (w.At + 1 == size || text[w.At + 1] != '\n'))) {
      ++w.Line;
      w.Linestart = w.At + 1;
    }
  }
  return {w.Line, ofs - w.Linestart + 1};
}

}  // namespace

Textplace Placeat(const uint8_t* text, uint64_t size, uint64_t ofs) {
  Walk w;
  return Walkto(text, size, w, ofs);
}

void Findplaces(const uint8_t* text, uint64_t size, const uint64_t* offsets, uint64_t cnt,
                Textplace* places) {
  bool ascending = true;
  for (uint64_t i = 1; i < cnt && ascending; ++i) ascending = offsets[i - 1] <= offsets[i];
  Walk w;
  if (ascending) {
    for (uint64_t i = 0; i < cnt; ++i) places[i] = Walkto(text, size, w, offsets[i]);
    return;
  }
  auto* byofs = static_cast<uint64_t*>(driver::Getbulkmemory(cnt * sizeof(uint64_t)));
  for (uint64_t i = 0; i < cnt; ++i) byofs[i] = i;
  std::sort(byofs, byofs + cnt, [offsets](uint64_t a, uint64_t b) { return offsets[a] < offsets[b]; });
  for (uint64_t i = 0; i < cnt; ++i) places[byofs[i]] = Walkto(text, size, w, offsets[byofs[i]]);
  std::free(byofs);
}

}  // namespace rules
