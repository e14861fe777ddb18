// The loop guard of --loops: notices that the word after a step is a word
// the run had after an earlier step (the run then provably never ends, as
// each step depends on the word alone), and names the first such pair of
// steps. It compares hashes of the word (wordhash.h) and confirms by the
// bytes before it reports.
//
// Two ways, chosen by the caller:
// - Exact, for a traced run, which goes a step at a time anyway: the hash
//   after every step is kept, with a table over them, so the first repeat
//   is noticed at the step where it happens. About 20 to 40 bytes a step.
// - Cycle, for a run that is not traced: the guard makes the steps itself,
//   most of them in batches as fast as a plain run. Each window (of 1024
//   steps, then twice as many each time) starts with k steps made one at a
//   time whose hashes it keeps, and then compares the word after every
//   k-th step with those; a loop of length L entered before a window
//   of at least 4/3 L steps is noticed within L + k steps (k at most a
//   quarter of the window). Words kept along the way (at most 32, ever
//   sparser) let the first repeat be found exactly without running again
//   from the start word.
#ifndef TAVRI_TRACE_LOOPGUARD_H_
#define TAVRI_TRACE_LOOPGUARD_H_

#include <cstdint>

namespace trace {

// Exact: starts the guard on the word at the start, with the word index
// built and the start word kept (startword.h).
void Beginexactguard();

// Exact: after step number step, the index repaired: whether the word is
// one the run had before; the earlier step is then from and to = step, and
// the word is the word after from, as made again by a replay. A hash that
// matches without the bytes leaves the word, the search and the index as
// they were, and the run goes on.
bool Checkloop(uint64_t step, uint64_t& from, uint64_t& to);

// Cycle: makes the run's steps from the word at the start (kept as the
// start word, hash base chosen, Beginsteps called) until it ends by itself
// (ended), bound steps are made, or a word repeats. Returns true with the
// first repeat: the word after step to is the word after step from, and
// none earlier is; the word is then that of step to, and made = to.
// Otherwise made is the steps made and the word that of step made.
bool Runcyclecheck(uint64_t bound, uint64_t& made, bool& ended, uint64_t& from, uint64_t& to);

// Cycle: the bound for Runcyclecheck under a step limit: any first repeat
// at or before step limit is found by then.
uint64_t Cyclecheckbound(uint64_t limit);

// Cycle, after Runcyclecheck: puts the run at step target, no later than
// the steps it made, from the nearest word kept before it.
void Putrunat(uint64_t target);

// Gives back what the guard keeps.
void Endloopguard();

}  // namespace trace

#endif  // TAVRI_TRACE_LOOPGUARD_H_
