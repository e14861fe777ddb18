#include "trace/wordhash.h"

#include <time.h>
#include <unistd.h>

namespace trace {

uint64_t Hashbase = 257;

void Choosehashbase() {
  uint64_t seed = 0;
  if (::getentropy(&seed, sizeof seed) != 0) {
    // No entropy source: the clock and the process still differ per run.
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    seed = static_cast<uint64_t>(t.tv_nsec) * 0x9e3779b97f4a7c15u ^
           static_cast<uint64_t>(t.tv_sec) ^ (static_cast<uint64_t>(::getpid()) << 32);
  }
  constexpr uint64_t Margin = uint64_t{1} << 20;
  Hashbase = Margin + seed % (Hashprime - 2 * Margin);
}

}  // namespace trace
