#include "driver/heap.h"

#include <cstdlib>

#include "driver/diagnostics.h"

namespace driver {

void* Getheapmemory(size_t size, Callsite loc) {
  static char Emptyblock[1];
  if (size == 0) return Emptyblock;
  void* p = std::malloc(size);
  if (p == nullptr) Reportoutofheap(size, loc);
  return p;
}

}  // namespace driver
