#include "trace/wordhash.h"

#include <time.h>
#include <unistd.h>

#include "word/wordstore.h"

namespace trace {

uint64_t Hashbase = 257;

namespace {

bool Ishashbasechosen = false;

}  // namespace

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
  Ishashbasechosen = true;
}

void Choosehashbaseonce() {
  if (!Ishashbasechosen) Choosehashbase();
}

uint64_t Hashstoredword(uint64_t& len) {
  const uint64_t b1 = Hashbase, b2 = Mulmod(b1, b1), b3 = Mulmod(b2, b1), b4 = Mulmod(b2, b2);
  const word::Chlstelm* nodes = word::Nodebase;
  word::Chlstref p = word::Fstchlstelmptr;
  uint64_t h = 0, n = 0;
  for (;;) {
    // h * B^4 + a * B^3 + b * B^2 + c * B + d: products that do not wait
    // for one another; a word that ends inside a round is finished below.
    if (p == 0) break;
    const word::Chlstref pb = nodes[p].Nextptr;
    if (pb == 0) break;
    const word::Chlstref pc = nodes[pb].Nextptr;
    if (pc == 0) break;
    const word::Chlstref pd = nodes[pc].Nextptr;
    if (pd == 0) break;
    const uint64_t a = uint64_t{nodes[p].Ch} + 1, b = uint64_t{nodes[pb].Ch} + 1;
    const uint64_t c = uint64_t{nodes[pc].Ch} + 1, d = uint64_t{nodes[pd].Ch} + 1;
    h = Addmod(Addmod(Mulmod(h, b4), Mulmod(a, b3)),
               Addmod(Addmod(Mulmod(b, b2), Mulmod(c, b1)), d));
    n += 4;
    p = nodes[pd].Nextptr;
  }
  for (; p != 0; p = nodes[p].Nextptr, ++n) h = Addmod(Mulmod(h, b1), uint64_t{nodes[p].Ch} + 1);
  len = n;
  return h;
}

}  // namespace trace
