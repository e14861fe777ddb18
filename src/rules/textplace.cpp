#include "rules/textplace.h"

#include <algorithm>
#include <vector>

namespace rules {

Textplace Placeat(const uint8_t* text, uint64_t size, uint64_t ofs) {
  Textplace p;
  Findplaces(text, size, &ofs, 1, &p);
  return p;
}

void Findplaces(const uint8_t* text, uint64_t size, const uint64_t* offsets, uint64_t cnt,
                Textplace* places) {
  // The offsets in ascending order, then one walk that passes each.
  std::vector<uint64_t> order(cnt);
  for (uint64_t i = 0; i < cnt; ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [offsets](uint64_t a, uint64_t b) { return offsets[a] < offsets[b]; });
  uint64_t line = 1, linestart = 0, pos = 0;
  for (uint64_t k = 0; k < cnt; ++k) {
    const uint64_t target = std::min(offsets[order[k]], size);
    for (; pos < target; ++pos) {
      const uint8_t c = text[pos];
      if (c == 10 || (c == 13 && (pos + 1 == size || text[pos + 1] != 10))) {
        ++line;
        linestart = pos + 1;
      }
    }
    places[order[k]] = {line, target - linestart + 1};
  }
}

}  // namespace rules
