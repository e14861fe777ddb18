// Test seam of the word subsystem: drops the word store and every block, so
// that a test starts from the store of process start, and reaches into the
// step loop. Tests only.
#ifndef TAVRI_WORD_WORD_TESTING_H_
#define TAVRI_WORD_WORD_TESTING_H_

#include <cstdint>
#include <string>

namespace word {

// Also drops what the direct scan keeps of the word.
void Resetwordstore();

// Drops the direct scan's copy of the word. Called by Resetwordstore.
void Resetmatchsearch();

// Settings of the step search that tests change to reach its rare paths;
// they take effect at the next Beginsteploop.
struct Stepsearchsettings {
  uint64_t Ringsize;    // entries of the ring of recent positions, at least
                        // (a power of two): a small ring loses entries
  uint64_t Ckmaxcnt;    // checkpoints kept before every other one goes
  bool Isclasscolumns;  // columns for classes of bytes even where a column
                        // for every byte would fit
  uint64_t Densestates;  // states with a dense row, 0 for as many as fit
  uint64_t Cheapbuild;  // an automaton that costs less to build comes at
                        // once; 0: the direct scan begins a run wherever
                        // its steps cost little
};
constexpr Stepsearchsettings Stepsearchdefaults = {1024, 16384, false, 0, uint64_t{1} << 20};
extern Stepsearchsettings Stepsearchtesting;  // Stepsearchdefaults at start

// Checks everything the step loop keeps of the word against the word: the
// walk's position, the records, segments, checkpoints and ring entries.
bool Checksteploop();

// Whether the plain scan still makes the interpreter's steps (the step
// loop has not begun).
bool Isplainscanning();

// Releases what Beginsteploop allocated.
void Endsteploop();

// The automaton as text, a line a state: its number, the rule it reports
// with the length of its left side, its depth, and the bytes that lead to
// other states than the start.
std::string Dumpautomaton();

}  // namespace word

#endif  // TAVRI_WORD_WORD_TESTING_H_
