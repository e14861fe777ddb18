// The loop guard: notices that the word after a step is a word the run had
// after an earlier step (the run then provably never ends, as each step
// depends on the word alone), and names the first such pair of steps. It
// compares lengths and hashes of the word (wordhash.h) and confirms by the
// bytes before it reports.
//
// Two forms:
// - Exact, for a traced run, which goes a step at a time anyway: the hash
//   after every step is kept, with a table over them, so the first repeat
//   is noticed at the step where it happens. About 20 to 40 bytes a step.
// - The run guard, for every other run: it makes the run's steps itself,
//   nearly all of them in batches as fast as a plain run, never more than
//   the step limit, and keeps a bounded amount besides a few copies of the
//   word. The run is cut into windows, each twice as long as the one
//   before. A window keeps its first k words (k steps made one at a time,
//   k at most an eighth of the window, or all of it where that is cheaper,
//   as on a long word) and then compares the word after every k-th step
//   with them. The first window starts only after 8 steps for every byte
//   of the start word, 1024 at least (a tenth of the step limit at most),
//   so that a short run pays nothing. The word's length is known at every step
//   without a walk (runlength.h), so a word is hashed only when its length
//   is one of those k words', and those are hashed only once that happens
//   in the window, on a run made again from a copy of the window's first
//   word. A loop of length L entered by the start of a window of at least
//   8/7 L steps is noticed at most L + k steps into it. The windows are
//   laid out so that, under a step limit N, every loop whose first repeat
//   comes at most N / 4 steps into the run is noticed within the N steps
//   (Guardwindow). Words kept along the way (at most 32, ever sparser, and
//   fewer for a long word) let the first repeat be found exactly without
//   running again from the start word; that search makes a few times the
//   steps already made, none of them reported as progress.
#ifndef TAVRI_TRACE_LOOPGUARD_H_
#define TAVRI_TRACE_LOOPGUARD_H_

#include <cstdint>

namespace trace {

// ---- Exact ----

// Starts the guard on the word at the start, with the word index built and
// the start word kept (startword.h).
void Beginexactguard();

// After step number step, the index repaired: whether the word is one the
// run had before; the earlier step is then from and to = step, and the
// word is the word after from, as made again by a replay. A hash that
// matches without the bytes leaves the word, the search and the index as
// they were, and the run goes on.
bool Checkloop(uint64_t step, uint64_t& from, uint64_t& to);

// ---- The run guard ----

constexpr uint64_t Nobound = ~uint64_t{0};  // no step limit, no length limit

// How the run guard makes the run's own steps (its replays are not among
// them): at most n, the first of them step number done + 1, as
// word::Makesteps makes them. A program that counts the steps passes its
// own; without one the guard uses Makestepsreported (progress.h).
using Forwardsteps = uint64_t (*)(uint64_t done, uint64_t n, bool& ended);

// What a run under the guard is to keep to, and what the caller knows.
struct Guardsettings {
  uint64_t Steplimit;       // Nobound: none
  uint64_t Lengthlimit;     // Nobound: none
  Forwardsteps Forward;     // null: Makestepsreported
  const uint8_t* Startptr;  // the word as it stands, which stays until the
  uint64_t Startlen;        // guard ends; null: the guard copies the word
  uint64_t Mostgrowth;      // what a step adds at most (runlength.h);
                            // Nobound: the guard works it out
};

enum class Guardend : uint8_t {
  Ended,    // no rule applies, or a terminating rule applied
  Limit,    // a rule still applies after the step limit's last step
  Toolong,  // a rule still applies to a word longer than the length limit
  Loop,     // the word after step Steps is the word after step Loopfrom
};

struct Guardoutcome {
  Guardend End;
  uint64_t Steps;     // steps made; for Loop the first step whose word came before
  uint64_t Loopfrom;  // for Loop
  uint64_t Length;    // the word's length at the end
};

// Runs the steps from the word as it stands (step 0) until the run ends,
// the step limit's steps are made, a step leaves the word longer than the
// length limit (or it is so at the start) while a rule still applies, or a
// word repeats. The word is then that after the last step counted in the
// outcome. A step that ends the run ends it, whatever its length.
// The hash base is chosen (Choosehashbaseonce) when the run goes on long
// enough to need it.
// REQUIRES: Beginsteps was called for the word.
Guardoutcome Runguarded(const Guardsettings& s);

// What the guard keeps is kept from one run to the next, for a program
// that runs many; Endloopguard gives it back.
// Gives back what the guard keeps.
void Endloopguard();

// One window of the run guard: it starts after step Start, is Length steps
// long and keeps at most Mostalone of its first words, or all of its words
// where that costs less (which notices a loop no later). The first depends
// on the step limit and the start word's length; each next one starts
// where the one before ends.
struct Guardwindow {
  uint64_t Start;
  uint64_t Length;
  uint64_t Mostalone;
};
Guardwindow Firstguardwindow(uint64_t steplimit, uint64_t wordlen);
Guardwindow Nextguardwindow(const Guardwindow& w);

}  // namespace trace

#endif  // TAVRI_TRACE_LOOPGUARD_H_
