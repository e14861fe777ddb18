// Bytes as JSON strings, one rule for every program's JSON: each byte
// stands for the code point of the same number, so that every byte
// round-trips (a reader takes each code point of a string back as the
// byte of that number). Printable ASCII is written as it is, the quote and
// the backslash escaped, and every other byte as \uXXXX (or \n, \t and
// the like), which keeps the lines pure ASCII.
#ifndef TAVRI_TEXT_JSONTEXT_H_
#define TAVRI_TEXT_JSONTEXT_H_

#include <cstdint>

#include "text/textbuf.h"

namespace text {

// Appends n bytes as a JSON string, quotes included.
void Appendjsonstring(Textbuf& out, const uint8_t* p, uint64_t n);
void Appendjsonstring(Textbuf& out, const char* s);

}  // namespace text

#endif  // TAVRI_TEXT_JSONTEXT_H_
