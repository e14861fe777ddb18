/*
 * One pass appends the opening quote, each byte's own form and the closing quote; the C-string
 * overload measures its text and forwards.
 */
#include "text/jsontext.h"

#include <cstring>

namespace text {

void Appendjsonstring(Textbuf& out, const uint8_t* p, uint64_t n) {
  out.Add('"');
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t c = p[i];
    switch (c) {
      case '"': out.Add("\\\""); break;
      case '\\': out.Add("\\\\"); break;
      case 8: out.Add("\\b"); break;
      case 9: out.Add("\\t"); break;
      case 10: out.Add("\\n"); break;
      case 12: out.Add("\\f"); break;
      case 13: out.Add("\\r"); break;
      default:
        if (c >= 32 && c <= 126) {
          out.Add(static_cast<char>(c));
        } else {
          const char* hex = "0123456789abcdef";
          const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
          out.Add(esc, 6);
        }
    }
  }
  out.Add('"');
}

void Appendjsonstring(Textbuf& out, const char* s) {
  Appendjsonstring(out, reinterpret_cast<const uint8_t*>(s), std::strlen(s));
}

}  // namespace text
