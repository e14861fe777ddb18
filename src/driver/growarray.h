// Growable arrays of plain values on the program's heap routines, so that
// running out of memory ends the run with the usual report: Growstorage
// for an array kept as loose pointer and counts, Growarray for one kept as
// a record. The room doubles: appending costs amortized O(1).
#ifndef TAVRI_DRIVER_GROWARRAY_H_
#define TAVRI_DRIVER_GROWARRAY_H_

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "driver/diagnostics.h"
#include "driver/heap.h"
#include "driver/requires.h"

namespace driver {

// Makes room for at least need values in the array at ptr, which has room
// for cap and keeps used values (both become the new ones): the room
// doubles, from 16 values at least, until need fits. Blocks of 4 MiB and
// more are on large pages (Getbulkmemory); the old block is given back.
// REQUIRES: used <= cap < need.
template <typename T>
void Growstorage(T*& ptr, uint64_t used, uint64_t& cap, uint64_t need) {
  static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");
  Requires(used <= cap && cap < need);
  uint64_t room = cap < 16 ? 16 : cap;
  while (room < need) {
    if (room > SIZE_MAX / sizeof(T) / 2) Reportoutofheap(need * sizeof(T));
    room *= 2;
  }
  T* p = static_cast<T*>(Getbulkmemory(static_cast<size_t>(room * sizeof(T))));
  if (used > 0) std::memcpy(p, ptr, static_cast<size_t>(used * sizeof(T)));
  Freeheapmemory(ptr);
  ptr = p;
  cap = room;
}

template <typename T>
struct Growarray {
  T* Ptr = nullptr;
  uint64_t Cnt = 0;  // values in use
  uint64_t Cap = 0;  // values there is room for

  // Makes room for at least n values; the first Cnt are kept.
  void Reserve(uint64_t n) {
    if (n > Cap) Growstorage(Ptr, Cnt, Cap, n);
  }
  void Push(const T& v) {
    if (Cnt == Cap) Reserve(Cnt + 1);
    Ptr[Cnt++] = v;
  }
  // Gives the storage back; the array is empty afterwards.
  void Release() {
    Freeheapmemory(Ptr);
    Ptr = nullptr;
    Cnt = Cap = 0;
  }
  T& operator[](uint64_t i) { return Ptr[i]; }
  const T& operator[](uint64_t i) const { return Ptr[i]; }
};

}  // namespace driver

#endif  // TAVRI_DRIVER_GROWARRAY_H_
