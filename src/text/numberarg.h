// Numbers given as arguments of the companions' own options: plain decimal
// counts, read strictly.
#ifndef TAVRI_TEXT_NUMBERARG_H_
#define TAVRI_TEXT_NUMBERARG_H_

#include <cstdint>

namespace text {

// Reads s as a count: decimal digits only, at least one, no sign and no
// blanks, at most 2^64 - 1. Returns false, value unchanged, otherwise.
bool Parsecount(const char* s, uint64_t& value);

}  // namespace text

#endif  // TAVRI_TEXT_NUMBERARG_H_
