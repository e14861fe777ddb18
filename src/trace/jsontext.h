// Bytes as JSON strings. A JSON text is Unicode, so each byte stands for
// the code point of the same number: printable ASCII as it is, the quote
// and the backslash escaped, and every other byte as \uXXXX (or \n, \t
// and the like), which keeps the lines pure ASCII.
#ifndef TAVRI_TRACE_JSONTEXT_H_
#define TAVRI_TRACE_JSONTEXT_H_

#include <cstdint>

#include "trace/textbuf.h"

namespace trace {

// Appends n bytes as a JSON string, quotes included.
void Appendjsonstring(Textbuf& out, const uint8_t* p, uint64_t n);
void Appendjsonstring(Textbuf& out, const char* text);

}  // namespace trace

#endif  // TAVRI_TRACE_JSONTEXT_H_
