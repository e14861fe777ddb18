// A text being composed: bytes appended at its end, numbers in decimal.
// The companions build their lines in one (trace lines, statistics, rule
// texts, JSON); its storage comes from the program's heap routine, so that
// running out of memory ends the run with the usual report.
#ifndef TAVRI_TEXT_TEXTBUF_H_
#define TAVRI_TEXT_TEXTBUF_H_

#include <cstdint>
#include <cstring>

#include "driver/diagnostics.h"
#include "driver/heap.h"

namespace text {

struct Textbuf {
  char* Ptr = nullptr;
  uint64_t Cnt = 0;  // bytes in use
  uint64_t Cap = 0;  // bytes there is room for

  uint64_t Len() const { return Cnt; }
  const char* Data() const { return Ptr; }
  void Clear() { Cnt = 0; }
  // Makes room for at least n bytes, doubling; the first Cnt are kept.
  void Reserve(uint64_t n) {
    if (n <= Cap) return;
    uint64_t cap = Cap < 64 ? 64 : Cap;
    while (cap < n) cap *= 2;
    if (cap != static_cast<size_t>(cap)) driver::Reportoutofheap(cap);
    char* p = static_cast<char*>(driver::Getbulkmemory(static_cast<size_t>(cap)));
    if (Cnt > 0) std::memcpy(p, Ptr, static_cast<size_t>(Cnt));
    driver::Freeheapmemory(Ptr);
    Ptr = p;
    Cap = cap;
  }
  void Add(char c) {
    if (Cnt == Cap) Reserve(Cnt + 1);
    Ptr[Cnt++] = c;
  }
  void Add(const char* p, uint64_t n) {
    Reserve(Cnt + n);
    if (n > 0) std::memcpy(Ptr + Cnt, p, static_cast<size_t>(n));
    Cnt += n;
  }
  void Add(const char* s) { Add(s, std::strlen(s)); }
  void Add(const Textbuf& t) { Add(t.Data(), t.Len()); }
  // v in unsigned decimal, no filler.
  void Adddecimal(uint64_t v) {
    char digits[20];
    Add(digits, driver::Formatdecimal(v, digits));
  }
  // Gives the storage back; the text is empty afterwards.
  void Release() {
    driver::Freeheapmemory(Ptr);
    Ptr = nullptr;
    Cnt = Cap = 0;
  }
};

}  // namespace text

#endif  // TAVRI_TEXT_TEXTBUF_H_
