#include "word/wordstore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "driver/diagnostics.h"
#include "driver/heap.h"
#include "driver/settings.h"
#include "word/word_testing.h"

namespace word {

Chlstelm* Nodebase = nullptr;
Chlstref Fstchlstelmptr = 0;
Chlstref Fstempchlstelmptr = 0;
Ptrlstelm* Fstptrlstelmptr = nullptr;
Ptrlstelm* Wrkptrlstelmptr = nullptr;
uint32_t Ptrcnt = 0;
Chlstref Fstfreshchlstelmptr = 0;
Chlstref Endfreshchlstelmptr = 0;

namespace {

// The reserved range: Arenacap nodes of address space, mapped without
// access; a block's pages become usable when the block is carved out.
uint64_t Arenacap = 0;        // nodes the range can hold, the null node too
uint64_t Arenabytes = 0;      // size of the reservation
uint64_t Nodecnt = 0;         // nodes carved so far, the null node included
uint64_t Committedbytes = 0;  // bytes from the start made usable so far

uint8_t* Transferbuffer = nullptr;  // Chbufelmnum bytes, made on first use

constexpr uint64_t Nodesize = sizeof(Chlstelm);
constexpr uint64_t Maxnodes = uint64_t{1} << 32;  // what a 32-bit index names

uint64_t Pagesize() {
  static uint64_t size = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// Reserves the largest range of address space it can get, up to what a
// 32-bit index names. Returns false when not even a small range is free.
bool Reservearena() {
  uint64_t bytes = Maxnodes * Nodesize;
  if (bytes > SIZE_MAX / 2) bytes = SIZE_MAX / 2 + 1;  // 32-bit address space
  for (; bytes >= (uint64_t{1} << 20); bytes /= 2) {
    void* p = ::mmap(nullptr, static_cast<size_t>(bytes), PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
      // Large pages make a large word much cheaper to fault in; the first
      // part keeps small pages, so that a small word stays small.
      constexpr uint64_t Smallpart = uint64_t{16} << 20;
      if (bytes > Smallpart) {
        ::madvise(static_cast<char*>(p) + Smallpart, static_cast<size_t>(bytes - Smallpart),
                  MADV_HUGEPAGE);
      }
#endif
      Nodebase = static_cast<Chlstelm*>(p);
      Arenabytes = bytes;
      // Every index and every end of a run of indices must fit 32 bits.
      Arenacap = bytes / Nodesize;
      if (Arenacap > Maxnodes - 1) Arenacap = Maxnodes - 1;
      Nodecnt = 1;  // node 0 is the null node and is never handed out
      return true;
    }
  }
  return false;
}

}  // namespace

Chlstref Getchlstmemory(uint32_t count) {
  uint64_t bytes = uint64_t{count} * Nodesize;
  if (Nodebase == nullptr && !Reservearena()) driver::Reportoutofheap(bytes);
  if (count > Arenacap - Nodecnt) driver::Reportoutofheap(bytes);
  uint64_t end = (Nodecnt + count) * Nodesize;
  if (end > Committedbytes) {
    // Whole large pages, so that the kernel can back them with one.
    uint64_t page = uint64_t{2} << 20;
    if (page < Pagesize()) page = Pagesize();
    uint64_t newcommitted = (end + page - 1) / page * page;
    if (newcommitted > Arenabytes) newcommitted = Arenabytes;
    char* from = reinterpret_cast<char*>(Nodebase) + Committedbytes;
    if (::mprotect(from, static_cast<size_t>(newcommitted - Committedbytes),
                   PROT_READ | PROT_WRITE) != 0) {
      driver::Reportoutofheap(bytes);
    }
    Committedbytes = newcommitted;
  }
  Chlstref first = static_cast<Chlstref>(Nodecnt);
  Nodecnt += count;
  return first;
}

uint8_t* Gettransferbuffer() {
  if (Transferbuffer == nullptr) {
    Transferbuffer = static_cast<uint8_t*>(
        driver::Getheapmemory(driver::Settings.Chbufelmnum));
  }
  return Transferbuffer;
}

Chlstref Addchlstblock() {
  if (Fstptrlstelmptr == nullptr) {
    auto* e = static_cast<Ptrlstelm*>(driver::Getheapmemory(sizeof(Ptrlstelm)));
    e->Nextptr = nullptr;
    Fstptrlstelmptr = e;
    Wrkptrlstelmptr = e;
  }
  ++Ptrcnt;
  if (Ptrcnt > 32) {
    auto* e = static_cast<Ptrlstelm*>(driver::Getheapmemory(sizeof(Ptrlstelm)));
    e->Nextptr = nullptr;
    Wrkptrlstelmptr->Nextptr = e;
    Wrkptrlstelmptr = e;
    Ptrcnt = 1;
  }
  Chlstref block = Getchlstmemory(driver::Settings.Chbufelmnum);
  Wrkptrlstelmptr->Ptrs[Ptrcnt - 1] = block;
  return block;
}

void Putempchlstrun(Chlstref first, Chlstref end) {
  Fstfreshchlstelmptr = first;
  Endfreshchlstelmptr = end;
}

Chlstref Getempchlstelmslow() {
  if (Endfreshchlstelmptr == Fstfreshchlstelmptr) {
    Chlstref block = Addchlstblock();
    Putempchlstrun(block, block + driver::Settings.Chbufelmnum);
  }
  return --Endfreshchlstelmptr;
}

void Resetwordstore() {
  if (Nodebase != nullptr) ::munmap(Nodebase, static_cast<size_t>(Arenabytes));
  for (Ptrlstelm* e = Fstptrlstelmptr; e != nullptr;) {
    Ptrlstelm* next = e == Wrkptrlstelmptr ? nullptr : e->Nextptr;
    std::free(e);
    e = next;
  }
  Nodebase = nullptr;
  Arenacap = Arenabytes = Nodecnt = Committedbytes = 0;
  Fstchlstelmptr = Fstempchlstelmptr = 0;
  Fstptrlstelmptr = Wrkptrlstelmptr = nullptr;
  Ptrcnt = 0;
  Fstfreshchlstelmptr = Endfreshchlstelmptr = 0;
  if (Transferbuffer != nullptr) std::free(Transferbuffer);
  Transferbuffer = nullptr;
}

uint64_t Usednodecnt() { return Nodecnt; }

}  // namespace word
