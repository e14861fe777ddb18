#include "word/wordstore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "driver/diagnostics.h"
#include "driver/heap.h"
#include "driver/platform.h"
#include "driver/requires.h"
#include "driver/settings.h"
#include "word/matchsearch.h"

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
// access; a block's pages become usable when the block is carved out. Node
// 1 is at its start: the null node would sit just before, in a guard page
// that is never made usable, so that it costs the word no memory (a word
// of an even number of megabytes of nodes would need a whole large page
// more for its five bytes).
char* Arenamap = nullptr;  // the whole reservation
uint64_t Arenamapbytes = 0;
char* Arenastart = nullptr;   // where node 1 is, on a large page boundary
uint64_t Arenabytes = 0;      // usable from Arenastart on
uint64_t Arenacap = 0;        // nodes the range can hold, the null node too
uint64_t Nodecnt = 0;         // nodes carved so far, the null node included
uint64_t Committedbytes = 0;  // bytes from the start made usable so far

uint8_t* Transferbuffer = nullptr;  // Chbufelmnum bytes, made on first use

constexpr uint64_t Nodesize = sizeof(Chlstelm);
constexpr uint64_t Maxnodes = uint64_t{1} << 32;  // what a 32-bit index names
constexpr uint64_t Largepage = uint64_t{2} << 20;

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
    const uint64_t mapbytes = bytes + Largepage;
    void* p = ::mmap(nullptr, static_cast<size_t>(mapbytes), PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) {
      Arenamap = static_cast<char*>(p);
      Arenamapbytes = mapbytes;
      const auto guard = reinterpret_cast<uintptr_t>(Arenamap) + Pagesize();
      Arenastart = reinterpret_cast<char*>((guard + Largepage - 1) / Largepage * Largepage);
      Arenabytes = bytes;
#ifdef MADV_HUGEPAGE
      // Large pages make a large word much cheaper to fault in; the first
      // part keeps small pages, so that a small word stays small.
      constexpr uint64_t Smallpart = uint64_t{2} << 20;
      if (bytes > Smallpart) {
        ::madvise(Arenastart + Smallpart, static_cast<size_t>(bytes - Smallpart), MADV_HUGEPAGE);
      }
#endif
      Nodebase = reinterpret_cast<Chlstelm*>(Arenastart - Nodesize);
      // Every index and every end of a run of indices must fit 32 bits.
      Arenacap = bytes / Nodesize + 1;
      if (Arenacap > Maxnodes - 1) Arenacap = Maxnodes - 1;
      Nodecnt = 1;  // node 0 is the null node and is never handed out
      return true;
    }
  }
  return false;
}

// Makes the nodes below end (from Arenastart, in bytes) usable, in whole
// large pages, so that the kernel can back them with one.
void Commitreserved(uint64_t end, uint64_t bytes) {
  uint64_t page = Largepage;
  if (page < Pagesize()) page = Pagesize();
  uint64_t newcommitted = (end + page - 1) / page * page;
  if (newcommitted > Arenabytes) newcommitted = Arenabytes;
  char* from = Arenastart + Committedbytes;
  if (::mprotect(from, static_cast<size_t>(newcommitted - Committedbytes),
                 PROT_READ | PROT_WRITE) != 0) {
    driver::Reportoutofheap(bytes);
  }
  Committedbytes = newcommitted;
}

// Where address space cannot be reserved without being committed (the
// linear memory of WebAssembly), the nodes, the null node included, are one
// heap block that grows to hold end bytes from node 1 on: by half of what
// it holds at least, or exactly as much as is needed when that much more
// cannot be had. The block may move, so Nodebase changes: code that keeps
// it in a local reads it again after adding nodes.
void Growheaparena(uint64_t end, uint64_t bytes) {
  const uint64_t most = SIZE_MAX - Nodesize;
  if (end > most) driver::Reportoutofheap(bytes);
  uint64_t grown = Committedbytes + Committedbytes / 2;
  if (grown < (uint64_t{64} << 10)) grown = uint64_t{64} << 10;
  if (grown > most) grown = most;
  void* p = nullptr;
  if (grown > end) p = std::realloc(Arenamap, static_cast<size_t>(grown + Nodesize));
  if (p == nullptr) {
    grown = end;
    p = std::realloc(Arenamap, static_cast<size_t>(end + Nodesize));
    if (p == nullptr) driver::Reportoutofheap(bytes);
  }
  Arenamap = static_cast<char*>(p);
  Arenastart = Arenamap + Nodesize;
  Nodebase = reinterpret_cast<Chlstelm*>(Arenamap);
  Committedbytes = Arenabytes = grown;
}

}  // namespace

Chlstref Getchlstmemory(uint32_t count) {
  uint64_t bytes = uint64_t{count} * Nodesize;
  if (driver::Reservesaddressspace) {
    if (Nodebase == nullptr && !Reservearena()) driver::Reportoutofheap(bytes);
  } else if (Arenacap == 0) {
    Arenacap = Maxnodes - 1;
    Nodecnt = 1;
  }
  if (count > Arenacap - Nodecnt) driver::Reportoutofheap(bytes);
  uint64_t end = (Nodecnt - 1 + count) * Nodesize;  // from Arenastart
  if (end > Committedbytes) {
    if (driver::Reservesaddressspace) Commitreserved(end, bytes);
    else Growheaparena(end, bytes);
  }
  Chlstref first = static_cast<Chlstref>(Nodecnt);
  Nodecnt += count;
  return first;
}

uint8_t* Gettransferbuffer() {
  if (Transferbuffer == nullptr) {
    Transferbuffer = static_cast<uint8_t*>(driver::Getheapmemory(driver::Settings.Chbufelmnum));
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
  Requires(Fstempchlstelmptr == 0 && Fstfreshchlstelmptr == Endfreshchlstelmptr);
  Requires(first <= end && end - first <= driver::Settings.Chbufelmnum);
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
  Resetmatchsearch();
  if (driver::Reservesaddressspace) {
    if (Arenamap != nullptr) ::munmap(Arenamap, static_cast<size_t>(Arenamapbytes));
  } else {
    std::free(Arenamap);
  }
  for (Ptrlstelm* e = Fstptrlstelmptr; e != nullptr;) {
    Ptrlstelm* next = e == Wrkptrlstelmptr ? nullptr : e->Nextptr;
    driver::Freeheapmemory(e);
    e = next;
  }
  Nodebase = nullptr;
  Arenastart = Arenamap = nullptr;
  Arenamapbytes = 0;
  Arenacap = Arenabytes = Nodecnt = Committedbytes = 0;
  Fstchlstelmptr = Fstempchlstelmptr = 0;
  Fstptrlstelmptr = Wrkptrlstelmptr = nullptr;
  Ptrcnt = 0;
  Fstfreshchlstelmptr = Endfreshchlstelmptr = 0;
  driver::Freeheapmemory(Transferbuffer);
  Transferbuffer = nullptr;
}

uint64_t Usednodecnt() { return Nodecnt; }

}  // namespace word
