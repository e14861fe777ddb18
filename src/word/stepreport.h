// What the search reports of a step: where a rule applies (Matchpos) and
// what a step did (Stepreport), for the interpreter and the programs that
// watch its steps.
#ifndef TAVRI_WORD_STEPREPORT_H_
#define TAVRI_WORD_STEPREPORT_H_

#include <cstdint>

#include "rules/rulelist.h"
#include "word/wordstore.h"

namespace word {

// Where a rule applies: the first node of the leftmost occurrence of its
// left side, and the node before it (0 when the occurrence starts at the
// head of the word or the left side is empty).
struct Matchpos {
  Chlstref Matchptr;
  Chlstref Predptr;
};

// What a step did: the rule applied, its number in the rule list (from 0),
// the position of the occurrence (from 0) and where it was before the
// rewrite.
struct Stepreport {
  const rules::Rule* Rule;
  uint32_t Ruleid;
  uint64_t Pos;
  Matchpos At;
};

}  // namespace word

#endif  // TAVRI_WORD_STEPREPORT_H_
