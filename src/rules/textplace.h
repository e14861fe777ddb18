// Places in a text: the line and column of a byte offset, for one offset
// or for many at once in a single pass over the text.
#ifndef TAVRI_RULES_TEXTPLACE_H_
#define TAVRI_RULES_TEXTPLACE_H_

#include <cstdint>

namespace rules {

// Both count from 1; the column counts bytes. LF, CR LF and a lone CR each
// end a line.
struct Textplace {
  uint64_t Line;
  uint64_t Column;
};

// The place of offset ofs (at most size) in text.
Textplace Placeat(const uint8_t* text, uint64_t size, uint64_t ofs);

// places[i] becomes the place of offsets[i] (each at most size), the
// offsets in any order; the text is read once, up to the last of them.
void Findplaces(const uint8_t* text, uint64_t size, const uint64_t* offsets, uint64_t cnt,
                Textplace* places);

}  // namespace rules

#endif  // TAVRI_RULES_TEXTPLACE_H_
