// The order of left sides by their bytes: one sort for every index of the
// sides (the step search's automaton, the checker's index of dead rules),
// in time that grows with the sides' count rather than faster.
#ifndef TAVRI_RULES_SIDEORDER_H_
#define TAVRI_RULES_SIDEORDER_H_

#include <cstdint>

namespace rules {

struct Sideref {
  const uint8_t* Ptr;
  uint32_t Len;
};

// Fills order[0] .. order[cnt - 1] with 0 .. cnt - 1 so that their sides
// come in byte order, a side before the longer ones it begins, and equal
// sides by ascending number.
void Sortsides(const Sideref* sides, uint32_t cnt, uint32_t* order);

// A side as the sort leaves it: its first eight bytes packed big-endian
// (zero after its end), its number and its length. Who walks the sorted
// sides a byte at a time reads the first eight from Head, in a row,
// instead of from the side.
struct Sidehead {
  uint64_t Head;
  uint32_t Id;
  uint32_t Len;
};

// The sides in the order of Sortsides, as heads: cnt of them, to be given
// back with driver::Freeheapmemory.
Sidehead* Sortsideheads(const Sideref* sides, uint32_t cnt);

// Byte depth of the side at head h in sides.
inline uint8_t Sidebyte(const Sideref* sides, const Sidehead& h, uint32_t depth) {
  return depth < 8 ? static_cast<uint8_t>(h.Head >> (56 - 8 * depth)) : sides[h.Id].Ptr[depth];
}

}  // namespace rules

#endif  // TAVRI_RULES_SIDEORDER_H_
