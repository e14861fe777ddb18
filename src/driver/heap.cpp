#include "driver/heap.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

#include "driver/diagnostics.h"

namespace driver {

void* Getheapmemory(size_t size, Callsite loc) {
  static char Emptyblock[1];
  if (size == 0) return Emptyblock;
  void* p = std::malloc(size);
  if (p == nullptr) Reportoutofheap(size, loc);
  return p;
}

void* Getbulkmemory(size_t size, Callsite loc) {
#ifdef MADV_HUGEPAGE
  constexpr size_t Largepage = size_t{2} << 20;
  if (size >= 2 * Largepage) {
    if (size > SIZE_MAX - Largepage) Reportoutofheap(size, loc);
    const size_t rounded = (size + Largepage - 1) & ~(Largepage - 1);
    void* p = std::aligned_alloc(Largepage, rounded);
    if (p == nullptr) Reportoutofheap(size, loc);
    ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint only
    return p;
  }
#endif
  void* p = std::malloc(size > 0 ? size : 1);
  if (p == nullptr) Reportoutofheap(size, loc);
  return p;
}

}  // namespace driver
