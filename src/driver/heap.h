// The program's heap routines: every request for memory, the operators new
// of the whole program included, goes through them, and a request the heap
// cannot meet ends the run with report 853 and status 42.
#ifndef TAVRI_DRIVER_HEAP_H_
#define TAVRI_DRIVER_HEAP_H_

#include <cstddef>

#include "driver/diagnostics.h"

namespace driver {

// Returns size bytes of uninitialised memory, never null. A request of 0
// bytes succeeds and returns a block that must not be read or written; it
// is shared by all such requests, and Freeheapmemory knows it.
void* Getheapmemory(size_t size, Callsite loc = Here());

// Getheapmemory for large tables: where the platform has large pages,
// blocks of 4 MiB and more ask the system for them and take whole ones of
// 2 MiB, so that tables built once and read all over fault in and are
// looked up much faster. The operators new do the same for such blocks.
void* Getbulkmemory(size_t size, Callsite loc = Here());

// Gives back a block from Getheapmemory or Getbulkmemory, of any size (the
// block of a 0-byte request stays); null is ignored.
void Freeheapmemory(void* p);

}  // namespace driver

#endif  // TAVRI_DRIVER_HEAP_H_
