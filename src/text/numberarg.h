// Numbers given as arguments of the companions: a count in plain decimal.
#ifndef TAVRI_TEXT_NUMBERARG_H_
#define TAVRI_TEXT_NUMBERARG_H_

#include <cstdint>

namespace text {

// Decimal digits only: no sign, no blanks, not empty, at most 2^64 - 1.
// Returns false for anything else, value then unchanged.
bool Parsecount(const char* s, uint64_t& value);

}  // namespace text

#endif  // TAVRI_TEXT_NUMBERARG_H_
