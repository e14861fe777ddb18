// One step of the interpreter's step loop checked against the direct scan,
// for the tests and the fuzz harness that compare the two.
#ifndef TAVRI_TESTS_CHECKEDSTEP_H_
#define TAVRI_TESTS_CHECKEDSTEP_H_

#include <cstdint>

#include "rules/rulelist.h"
#include "word/matchsearch.h"
#include "word/steploop.h"

namespace testutil {

// Made: a step; Terminated: a step by a terminating rule; Nothing: no rule
// applied. Differs: the two searches disagree.
enum class Stepcheck { Differs, Made, Terminated, Nothing };

// Finds the step with the direct scan, then makes one with the step loop
// and requires the same rule, the same node and predecessor, and the same
// end of the run. With ispeek, the loop is first asked for no step, which
// must make none and tell whether a rule applies.
inline Stepcheck Checkedstep(bool ispeek = false) {
  word::Matchpos want, got;
  const rules::Rule* expected = word::Findstep(want);
  bool ended = false;
  if (ispeek && (word::Runsteploop(0, ended) != 0 || ended != (expected == nullptr))) {
    return Stepcheck::Differs;
  }
  const uint64_t made = word::Runsteploop(1, ended);
  word::Stepreport report;
  const rules::Rule* actual = word::Steploopreport(report) ? report.Rule : nullptr;
  got = report.At;
  const bool over = expected == nullptr || expected->Isterm;
  if (made != (expected != nullptr ? 1u : 0u) || ended != over || expected != actual ||
      (expected != nullptr && (want.Matchptr != got.Matchptr || want.Predptr != got.Predptr))) {
    return Stepcheck::Differs;
  }
  if (expected == nullptr) return Stepcheck::Nothing;
  return expected->Isterm ? Stepcheck::Terminated : Stepcheck::Made;
}

}  // namespace testutil

#endif  // TAVRI_TESTS_CHECKEDSTEP_H_
