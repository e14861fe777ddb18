/*
 * Accumulates digits left to right, giving up at the first bad one.
 */
#include "text/numberarg.h"

namespace text {

bool Parsecount(const char* s, uint64_t& value) {
  if (s[0] == '\0') return false;
  uint64_t v = 0;
  for (const char* p = s; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    const uint64_t d = static_cast<uint64_t>(*p - '0');
    // Tested before multiplying, because unsigned arithmetic would wrap silently.
    if (v > (~uint64_t{0} - d) / 10) return false;
    v = v * 10 + d;
  }
  value = v;
  return true;
}

}  // namespace text
