#include "driver/heap.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "driver/diagnostics.h"
#include "driver/platform.h"

namespace driver {

namespace {

// What every request of 0 bytes gets; never given to std::free.
char Emptyblock[1];

}  // namespace

void* Getheapmemory(size_t size, Callsite loc) {
  if (size == 0) return Emptyblock;
  void* p = std::malloc(size);
  if (p == nullptr) Reportoutofheap(size, loc);
  return p;
}

void* Getbulkmemory(size_t size, Callsite loc) {
#ifdef MADV_HUGEPAGE
  constexpr size_t Largepage = size_t{2} << 20;
  if (Haslargepages && size >= 2 * Largepage) {
    if (size > SIZE_MAX - Largepage) Reportoutofheap(size, loc);
    const size_t rounded = (size + Largepage - 1) & ~(Largepage - 1);
    void* p = std::aligned_alloc(Largepage, rounded);
    if (p == nullptr) Reportoutofheap(size, loc);
    ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint only
    return p;
  }
#endif
  return Getheapmemory(size, loc);
}

void Freeheapmemory(void* p) {
  if (p != Emptyblock) std::free(p);
}

}  // namespace driver

// The operators new of the whole program, so that running out of memory in
// a container or a string is the same report as everywhere else rather than
// an exception nobody catches. Unlike Getheapmemory, every block is a block
// of its own (new of 0 bytes included), as the language wants. The nothrow
// forms keep their contract: their callers are prepared for null.
namespace {

void* Newmemory(size_t size) {
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) driver::Reportoutofheap(size);
  return p;
}

void* Newaligned(size_t size, std::align_val_t al) {
  const size_t align = static_cast<size_t>(al) < sizeof(void*) ? sizeof(void*)
                                                               : static_cast<size_t>(al);
  void* p = nullptr;
  if (::posix_memalign(&p, align, size != 0 ? size : 1) != 0) driver::Reportoutofheap(size);
  return p;
}

void* Newmemoryornull(size_t size) noexcept { return std::malloc(size != 0 ? size : 1); }

void* Newalignedornull(size_t size, std::align_val_t al) noexcept {
  const size_t align = static_cast<size_t>(al) < sizeof(void*) ? sizeof(void*)
                                                               : static_cast<size_t>(al);
  void* p = nullptr;
  return ::posix_memalign(&p, align, size != 0 ? size : 1) == 0 ? p : nullptr;
}

}  // namespace

void* operator new(size_t size) { return Newmemory(size); }
void* operator new[](size_t size) { return Newmemory(size); }
void* operator new(size_t size, std::align_val_t al) { return Newaligned(size, al); }
void* operator new[](size_t size, std::align_val_t al) { return Newaligned(size, al); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Newmemoryornull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Newmemoryornull(size); }
void* operator new(size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return Newalignedornull(size, al);
}
void* operator new[](size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return Newalignedornull(size, al);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
