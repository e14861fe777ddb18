/*
 * Computes the exact value of a digit run, stopping before it could pass max.
 */
#include "rules/tokenreader.h"

namespace rules {

bool Digitsvalue(const uint8_t* text, uint64_t from, uint64_t to, uint64_t max, uint64_t& value) {
  uint64_t v = 0;
  for (uint64_t i = from; i < to; ++i) {
    const uint64_t d = static_cast<uint64_t>(text[i] - '0');
    // With max 255 and v 25, a 5 is taken (250 / 10 is 25) but a 6 is refused (249 / 10 is 24).
    if (d > max || v > (max - d) / 10) return false;  // v * 10 + d would pass max
    v = v * 10 + d;
  }
  value = v;
  return true;
}

}  // namespace rules
