// The loop guard of --loops: notices that the word after a step is a word
// the run had after an earlier step (the run then provably never ends, as
// each step depends on the word alone), and names the first such pair of
// steps. It compares hashes of the word, kept by the word index, and
// confirms by the bytes before it reports.
//
// Two ways, chosen at the start:
// - Exact, for a traced run: the hash after every step goes into a table,
//   so the first repeat is noticed at the step where it happens. Memory
//   grows by 32 to 64 bytes a step (a table at most half full), about what
//   the trace writes a step.
// - Cycle (Brent): the run keeps one earlier word, the word after step
//   2^k - 1, and compares each word up to 2^k steps later with it. This
//   costs O(1) a step and copies of the word at steps 2^k - 1 (amortized
//   O(1) a step while the word grows by at most a bounded amount a step),
//   and notices a repeat at most about twice as many steps after it
//   happened as it took to get there. The first repeat is then found
//   exactly by replaying the run from the start word.
#ifndef TAVRI_TRACE_LOOPGUARD_H_
#define TAVRI_TRACE_LOOPGUARD_H_

#include <cstdint>

namespace trace {

// Starts the guard on the word at the start, with the word index built and
// the start word kept (startword.h), which is the first word it compares.
void Beginloopguard(bool isexact);

// After step number step, the index repaired: whether the word is one the
// run had before. Exact: the first repeat is then to = step, from the
// step with the same word. Cycle: a repeat of some earlier word, and
// Findfirstrepeat finds the first one.
// In both, a check that has to confirm a repeat by the bytes replays the
// run up to the earlier step; if the repeat was a false alarm, the word,
// the search and the index are as they were, and the run goes on.
bool Checkloop(uint64_t step, uint64_t& from, uint64_t& to);

// Cycle: after Checkloop found a repeat, the first one: the word after
// step to is the word after step from, and no earlier step's word repeats
// an earlier one. Replays the run several times; the word is then that of
// some step up to to, and the caller puts the run where it wants it.
void Findfirstrepeat(uint64_t& from, uint64_t& to);

}  // namespace trace

#endif  // TAVRI_TRACE_LOOPGUARD_H_
