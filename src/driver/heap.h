// The program's one heap allocation routine: it never returns an empty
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

}  // namespace driver

#endif  // TAVRI_DRIVER_HEAP_H_
