// A growable array of plain values whose storage comes from the program's
// heap routine, so that running out of memory ends the run with the usual
// report. Growing doubles the room: appending costs amortized O(1).
#ifndef TAVRI_TRACE_GROWARRAY_H_
#define TAVRI_TRACE_GROWARRAY_H_

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "driver/diagnostics.h"
#include "driver/heap.h"

namespace trace {

template <typename T>
struct Growarray {
  static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");
  T* Ptr = nullptr;
  uint64_t Cnt = 0;  // values in use
  uint64_t Cap = 0;  // values there is room for

  // Makes room for at least n values; the first Cnt are kept.
  void Reserve(uint64_t n) {
    if (n <= Cap) return;
    uint64_t cap = Cap < 16 ? 16 : Cap;
    while (cap < n) cap *= 2;
    if (cap > SIZE_MAX / sizeof(T)) driver::Reportoutofheap(cap * sizeof(T));
    T* p = static_cast<T*>(driver::Getheapmemory(static_cast<size_t>(cap * sizeof(T))));
    if (Cnt > 0) std::memcpy(p, Ptr, static_cast<size_t>(Cnt * sizeof(T)));
    std::free(Ptr);
    Ptr = p;
    Cap = cap;
  }
  void Push(const T& v) {
    if (Cnt == Cap) Reserve(Cnt + 1);
    Ptr[Cnt++] = v;
  }
  // Gives the storage back; the array is empty afterwards.
  void Release() {
    std::free(Ptr);
    Ptr = nullptr;
    Cnt = Cap = 0;
  }
  T& operator[](uint64_t i) { return Ptr[i]; }
  const T& operator[](uint64_t i) const { return Ptr[i]; }
};

}  // namespace trace

#endif  // TAVRI_TRACE_GROWARRAY_H_
