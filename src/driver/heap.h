// The program's heap allocation routines: they never return an empty
// result; a request the heap cannot meet ends the run with report 853.
#ifndef TAVRI_DRIVER_HEAP_H_
#define TAVRI_DRIVER_HEAP_H_

#include <cstddef>
#include "driver/diagnostics.h"

namespace driver {

// Returns size bytes of uninitialised memory that the program never gives
// back. A request of 0 bytes succeeds and returns a pointer that must not be
// read or written.
void* Getheapmemory(size_t size,
                    Callsite loc = Here());

// Returns size bytes of uninitialised memory to be given back with
// std::free (also for size 0). Blocks of 4 MiB and more ask the system for
// large pages and take whole ones of 2 MiB: large tables built once and
// read all over fault in and are looked up much faster so.
void* Getbulkmemory(size_t size,
                    Callsite loc = Here());

}  // namespace driver

#endif  // TAVRI_DRIVER_HEAP_H_
