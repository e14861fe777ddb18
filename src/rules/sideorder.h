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

}  // namespace rules

#endif  // TAVRI_RULES_SIDEORDER_H_
