#include "driver/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "driver/diagnostics.h"
#include "driver/platform.h"

namespace driver {

namespace {

// What every request of 0 bytes gets; never given to std::free.
char Emptyblock[1];

// Blocks of two large pages and more are whole large pages where the
// platform has them: a table that is built once and read all over, or a
// vector of a value per rule, then faults in 2 MiB at a time.
constexpr size_t Largepage = size_t{2} << 20;

#ifdef MADV_HUGEPAGE
bool Islargeblock(size_t size) { return Haslargepages && size >= 2 * Largepage; }
#else
bool Islargeblock(size_t) { return false; }  // no way to ask for them
#endif

// Null when the system has no such block; the caller reports.
void* Getlargepages(size_t size) {
  if (size > SIZE_MAX - Largepage) return nullptr;
  const size_t rounded = (size + Largepage - 1) & ~(Largepage - 1);
  void* p = std::aligned_alloc(Largepage, rounded);
#ifdef MADV_HUGEPAGE
  if (p != nullptr) ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint only
#endif
  return p;
}

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(M_TOP_PAD)
// Small blocks come from the C library's break heap, whose 4 KiB pages
// fault in one at a time: a rule set of millions of rules, three blocks a
// rule, would spend more time in those faults than in parsing. Once the
// heap has grown past Breakheaplarge, it grows Breakheapstep at a time and
// each new part is advised to be large pages. The heap is looked at after
// each Breakheapcheck bytes of requests, so that a small block costs an
// addition and a comparison more; what a new part has served before it is
// looked at, 4 MiB at most, stays small pages. Smaller heaps are left as
// they are.
constexpr size_t Breakheaplarge = size_t{32} << 20;
constexpr size_t Breakheapstep = size_t{64} << 20;
constexpr size_t Breakheapcheck = size_t{1} << 20;
char* Breakheapstart = nullptr;  // the break when the heap was first looked at
char* Advisedend = nullptr;      // the break up to which the heap is advised
size_t Requestedsincecheck = 0;  // bytes, with a chunk header each

[[gnu::noinline]] void Advisebreakheap() {
  Requestedsincecheck = 0;
  char* top = static_cast<char*>(::sbrk(0));
  if (top == reinterpret_cast<char*>(-1) || top == Advisedend) return;
  if (Breakheapstart == nullptr) Breakheapstart = top;
  if (Advisedend == nullptr) {
    if (top < Breakheapstart || static_cast<size_t>(top - Breakheapstart) < Breakheaplarge) return;
    ::mallopt(M_TOP_PAD, static_cast<int>(Breakheapstep));
    Advisedend = top;
    return;
  }
  if (top > Advisedend) {  // grown; a heap that shrank is advised again as it grows
    constexpr uintptr_t Smallpage = 4096;
    char* from = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(Advisedend) &
                                         ~(Smallpage - 1));
    ::madvise(from, static_cast<size_t>(top - from), MADV_HUGEPAGE);  // a hint only
  }
  Advisedend = top;
}

// Notes a request of size bytes from the break heap.
inline void Notebreakheap(size_t size) {
  if (!Haslargepages) return;
  Requestedsincecheck += size + 16;
  if (Requestedsincecheck >= Breakheapcheck) Advisebreakheap();
}
#else
inline void Notebreakheap(size_t) {}
#endif

}  // namespace

void* Getheapmemory(size_t size, Callsite loc) {
  if (size == 0) return Emptyblock;
  void* p = std::malloc(size);
  if (p == nullptr) Reportoutofheap(size, loc);
  Notebreakheap(size);
  return p;
}

void* Getbulkmemory(size_t size, Callsite loc) {
  if (!Islargeblock(size)) return Getheapmemory(size, loc);
  void* p = Getlargepages(size);
  if (p == nullptr) Reportoutofheap(size, loc);
  return p;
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
  void* p = driver::Islargeblock(size) ? driver::Getlargepages(size)
                                       : std::malloc(size != 0 ? size : 1);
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
