// One case run on the rule list in place: the core's word side reset, the
// word put in, and the steps made under a step limit, a length limit and
// the loop guard (trace/loopguard.h) from the first step, so that no run
// can go on without bound; and the case judged by how the run stopped and
// the word it left. Many cases run one after the other in one process.
// Nothing here starts a process or uses a signal or a pipe: the child of
// tavri-test runs its cases through it, and so can a build without
// processes.
#ifndef TAVRI_CASES_CASERUN_H_
#define TAVRI_CASES_CASERUN_H_

#include <cstdint>
#include <string_view>

#include "cases/job.h"
#include "driver/growarray.h"
#include "rules/casefile.h"
#include "trace/loopguard.h"

namespace cases {

// Puts the core's word side back to that of process start: the word store,
// what the step loop and the loop guard keep. The rule list stays; what
// the cases after it run on may be another.
void Resetcore();

// Runs the n bytes at w as the word on the final rule list, which is that
// of the cases before it since Resetcore (what the steps build for the
// rules serves them all). The word the run ends with stays in the store
// (Copyfinalword). forward makes the run's own steps, as in
// trace::Runguarded; null for a plain run's.
trace::Guardoutcome Runcase(const uint8_t* w, uint64_t n, uint64_t steplimit, uint64_t lengthlimit,
                            trace::Forwardsteps forward = nullptr);

// Copies the word left by Runcase, of len bytes, into out.
void Copyfinalword(driver::Growarray<uint8_t>& out, uint64_t len);

// Whether the word left by Runcase is the n bytes at e; diff is then n,
// otherwise the first position where they differ (or where the shorter
// ends).
bool Isfinalword(const uint8_t* e, uint64_t n, uint64_t& diff);

// Runs case c on the final rule list (its own step limit, or steplimit)
// and judges it: every field of the result but Cpunanos and Crashtext.
// The word the run left is copied only when it is not the one expected
// (Caseresult::Isexpected; Wordpartof gives it either way).
// For a loop the steps between its two words are made again one at a
// time, to name the rules that make it up, by their places in the loaded
// rule text (rules::Ruletext; none when there is no text).
Caseresult Checkcase(const rules::Case& c, uint64_t steplimit, uint64_t lengthlimit,
                     trace::Forwardsteps forward = nullptr);

// The bytes of the word case c's run left, from r.Partfrom on: r.Wordpart,
// or the expected word's.
std::string_view Wordpartof(const rules::Case& c, const Caseresult& r);

}  // namespace cases

#endif  // TAVRI_CASES_CASERUN_H_
