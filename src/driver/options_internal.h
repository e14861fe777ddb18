// Pieces of option evaluation that tests call directly.
#ifndef TAVRI_DRIVER_OPTIONS_INTERNAL_H_
#define TAVRI_DRIVER_OPTIONS_INTERNAL_H_

#include <cstddef>
#include <cstdint>

namespace driver {

// Converts a buffer-size value: leading blanks, tabs and line feeds; an
// optional sign; decimal digits, "$" and hexadecimal digits, or a base from
// 2 to 36, "#" and digits of that base; nothing after. The value is taken
// modulo 2^32. Returns false when the text is not such a number.
bool Convertnumber(const char* text, size_t len, uint32_t& value);

// The fixed texts of the two screens.
extern const char Helpscreen[];
const char* Aboutscreen();

}  // namespace driver

#endif  // TAVRI_DRIVER_OPTIONS_INTERNAL_H_
