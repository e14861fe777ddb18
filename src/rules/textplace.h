// Line and column of a byte in a text: lines end at LF, CR LF and a lone
// CR; lines and columns count from 1, a column counts bytes.
#ifndef TAVRI_RULES_TEXTPLACE_H_
#define TAVRI_RULES_TEXTPLACE_H_

#include <cstdint>

namespace rules {

struct Textplace {
  uint64_t Line;
  uint64_t Column;
};

// The place of byte ofs of the size bytes at text; ofs may be size (the
// end of the text).
Textplace Placeat(const uint8_t* text, uint64_t size, uint64_t ofs);

// The places of cnt offsets, in any order, in one pass over the text:
// places[i] is the place of offsets[i].
void Findplaces(const uint8_t* text, uint64_t size, const uint64_t* offsets, uint64_t cnt,
                Textplace* places);

}  // namespace rules

#endif  // TAVRI_RULES_TEXTPLACE_H_
