// The word's length during a run, known at every step without a walk: set
// where the word is put in place, and kept since by what the rewrites add
// to it (word::Rewritegrowth). And the most one step can add.
#ifndef TAVRI_TRACE_RUNLENGTH_H_
#define TAVRI_TRACE_RUNLENGTH_H_

#include <cstdint>

#include "word/rewrite.h"

namespace trace {

extern uint64_t Runlengthbase;  // the length when it was last set
extern uint64_t Rungrowthbase;  // word::Rewritegrowth then

// The word is len bytes long now. Replaceword sets it too.
inline void Setrunlength(uint64_t len) {
  Runlengthbase = len;
  Rungrowthbase = word::Rewritegrowth;
}

// The word's length, as set and changed by the steps since.
// REQUIRES: the word changed only by steps since it was set.
inline uint64_t Runlength() { return Runlengthbase + (word::Rewritegrowth - Rungrowthbase); }

// The most characters one step of the final rule list can add to the word:
// 0 when no right side is longer than its left side.
uint64_t Mostgrowth();

}  // namespace trace

#endif  // TAVRI_TRACE_RUNLENGTH_H_
