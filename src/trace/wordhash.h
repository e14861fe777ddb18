// Arithmetic of the word hash: a polynomial in a random base over the
// bytes of the word, modulo the prime 2^61 - 1. The hash of a text x of n
// bytes is the sum of (x[i] + 1) * Base^(n - 1 - i), so the hash of two
// texts put together is Hash(a) * Base^len(b) + Hash(b).
#ifndef TAVRI_TRACE_WORDHASH_H_
#define TAVRI_TRACE_WORDHASH_H_

#include <cstdint>

#include "driver/requires.h"

namespace trace {

constexpr uint64_t Hashprime = (uint64_t{1} << 61) - 1;

// a * b modulo the prime from four 32-bit products, for compilers without
// a 128-bit type (i386). REQUIRES: a and b below the prime.
inline uint64_t Mulmodparts(uint64_t a, uint64_t b) {
  Requires(a < Hashprime && b < Hashprime);
  const uint64_t al = a & 0xffffffffu, ah = a >> 32, bl = b & 0xffffffffu, bh = b >> 32;
  const uint64_t ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
  const uint64_t mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
  const uint64_t low64 = (ll & 0xffffffffu) | (mid << 32);
  const uint64_t high64 = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
  // The product is high64 * 2^64 + low64, and 2^61 is 1 modulo the prime.
  const uint64_t r = (low64 & Hashprime) + ((low64 >> 61) | (high64 << 3));
  return r >= Hashprime ? r - Hashprime : r;
}

// a * b modulo the prime. REQUIRES: a and b below the prime.
inline uint64_t Mulmod(uint64_t a, uint64_t b) {
  Requires(a < Hashprime && b < Hashprime);
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  const uint64_t r = (static_cast<uint64_t>(p) & Hashprime) + static_cast<uint64_t>(p >> 61);
  return r >= Hashprime ? r - Hashprime : r;
#else
  return Mulmodparts(a, b);
#endif
}

inline uint64_t Addmod(uint64_t a, uint64_t b) {
  uint64_t r = a + b;
  return r >= Hashprime ? r - Hashprime : r;
}

inline uint64_t Submod(uint64_t a, uint64_t b) { return a >= b ? a - b : a + Hashprime - b; }

// The base of the run's hashes, set once by Choosehashbase.
extern uint64_t Hashbase;

// Picks a random base from 2^20 to the prime - 2^20, so that no one can
// write words that collide on purpose.
void Choosehashbase();

// Choosehashbase, unless it was called before in the process: for a run
// that needs no hash unless it goes on long (the source of randomness can
// cost more than a short run).
void Choosehashbaseonce();

// The hash of n bytes, and Base^n in pow.
inline uint64_t Hashbytes(const uint8_t* p, uint64_t n, uint64_t& pow) {
  uint64_t h = 0;
  pow = 1;
  for (uint64_t i = 0; i < n; ++i) {
    h = Addmod(Mulmod(h, Hashbase), uint64_t{p[i]} + 1);
    pow = Mulmod(pow, Hashbase);
  }
  return h;
}

// The hash of the word in the word store, walked from its first node; sets
// len to its length. Reads each node once, four a round.
uint64_t Hashstoredword(uint64_t& len);

}  // namespace trace

#endif  // TAVRI_TRACE_WORDHASH_H_
