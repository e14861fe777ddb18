// Numbers given as arguments to the companions (a step limit, a width):
// decimal digits only, so that a sign, a blank or anything else is refused
// rather than read as some other number.
#ifndef TAVRI_TEXT_NUMBERARG_H_
#define TAVRI_TEXT_NUMBERARG_H_

#include <cstdint>

namespace text {

// Reads s as a count: one or more decimal digits and nothing else, at most
// 2^64 - 1. Returns false (value unchanged) for the empty string, a sign,
// blanks, other characters and larger numbers.
bool Parsecount(const char* s, uint64_t& value);

}  // namespace text

#endif  // TAVRI_TEXT_NUMBERARG_H_
