// The knobs of the step search: how much it keeps of the word and how it
// lays out its automaton. The programs run with the defaults; tests change
// them to reach the search's rare paths.
#ifndef TAVRI_WORD_SEARCHSETTINGS_H_
#define TAVRI_WORD_SEARCHSETTINGS_H_

#include <cstdint>

namespace word {

// They take effect at the next Beginsteps (or Beginsteploop).
struct Stepsearchsettings {
  uint64_t Ringsize;     // entries of the ring of recent positions, at least
                         // (a power of two): a small ring loses entries
  uint64_t Ckmaxcnt;     // checkpoints kept before every other one goes
  bool Isclasscolumns;   // columns for classes of bytes even where a column
                         // for every byte would fit
  uint64_t Densestates;  // states with a dense row, 0 for as many as fit
  uint64_t Cheapbuild;   // an automaton that costs less to build comes at
                         // once; 0: the direct scan begins a run wherever
                         // its steps cost little
};
constexpr Stepsearchsettings Stepsearchdefaults = {1024, 16384, false, 0, uint64_t{1} << 20};
extern Stepsearchsettings Stepsearch;  // Stepsearchdefaults at start

}  // namespace word

#endif  // TAVRI_WORD_SEARCHSETTINGS_H_
