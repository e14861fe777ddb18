// A text being composed: bytes appended at its end, numbers in decimal.
// Trace lines, statistics and the rule texts are built in one.
#ifndef TAVRI_TRACE_TEXTBUF_H_
#define TAVRI_TRACE_TEXTBUF_H_

#include <cstdint>
#include <cstring>

#include "driver/diagnostics.h"
#include "driver/growarray.h"

namespace trace {

struct Textbuf {
  driver::Growarray<char> Bytes;

  uint64_t Len() const { return Bytes.Cnt; }
  const char* Data() const { return Bytes.Ptr; }
  void Clear() { Bytes.Cnt = 0; }
  void Add(char c) { Bytes.Push(c); }
  void Add(const char* p, uint64_t n) {
    Bytes.Reserve(Bytes.Cnt + n);
    if (n > 0) std::memcpy(Bytes.Ptr + Bytes.Cnt, p, static_cast<size_t>(n));
    Bytes.Cnt += n;
  }
  void Add(const char* s) { Add(s, std::strlen(s)); }
  void Add(const Textbuf& t) { Add(t.Data(), t.Len()); }
  // v in unsigned decimal, no filler.
  void Adddecimal(uint64_t v) {
    char digits[20];
    Add(digits, driver::Formatdecimal(v, digits));
  }
};

}  // namespace trace

#endif  // TAVRI_TRACE_TEXTBUF_H_
