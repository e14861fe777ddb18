/*
 * Writes the failed condition to standard error, which is unbuffered, and then aborts.
 */
#include "driver/requires.h"

#include <cstdio>
#include <cstdlib>

namespace driver {

void Failrequirement(const char* cond, const char* file, int line) {
  std::fprintf(stderr, "requirement broken: %s (%s:%d)\n", cond, file, line);
  std::abort();
}

}  // namespace driver
