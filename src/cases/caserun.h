// One case run on the rule list in place: the core's word side reset, the
// word put in, and the steps made under a step limit, a length limit and
// the loop guard (trace/loopguard.h) from the first step, so that no run
// can go on without bound. Many cases run one after the other in one
// process.
#ifndef TAVRI_CASES_CASERUN_H_
#define TAVRI_CASES_CASERUN_H_

#include <cstdint>

#include "driver/growarray.h"

namespace cases {

enum class Runend : uint8_t {
  Ended,   // no rule applies, or a terminating rule applied
  Limit,   // a rule still applied after the step limit's last step
  Length,  // a rule still applies to a word longer than the length limit
  Loop,    // the word after step Steps is the word after step Loopfrom
};

struct Runoutcome {
  Runend End;
  uint64_t Steps;     // steps made; the limit for Limit
  uint64_t Loopfrom;  // for Loop
  uint64_t Length;    // the word's length at the end
};

// Puts the core's word side back to that of process start: the word store,
// what the step loop and the loop guard keep. The rule list stays; what
// the cases after it run on may be another.
void Resetcore();

// Runs the n bytes at w as the word on the final rule list, which is that
// of the cases before it since Resetcore (what the steps build for the
// rules serves them all). The word the run ends with stays in the store
// (Copyfinalword).
Runoutcome Runcase(const uint8_t* w, uint64_t n, uint64_t steplimit, uint64_t lengthlimit);

// Copies the word left by Runcase, of len bytes, into out.
void Copyfinalword(driver::Growarray<uint8_t>& out, uint64_t len);

// Whether the word left by Runcase is the n bytes at e; diff is then n,
// otherwise the first position where they differ (or where the shorter
// ends).
bool Isfinalword(const uint8_t* e, uint64_t n, uint64_t& diff);

}  // namespace cases

#endif  // TAVRI_CASES_CASERUN_H_
