// The parse of the loaded rule text with a watcher set: it records where
// rules, disabled rules and the last comment start and where the parse
// stopped, and turns a parse error into a return instead of the end of
// the run.
#ifndef TAVRI_LINT_PARSEWATCH_H_
#define TAVRI_LINT_PARSEWATCH_H_

#include <cstdint>
#include <vector>

#include "rules/parseobserver.h"

namespace lint {

// What the watcher saw of the last parse. Offsets count from 0.
struct Parserecord {
  std::vector<uint64_t> Rulestarts;         // the "(" of every rule started
  std::vector<uint64_t> Disabledstarts;     // the "[" of every disabled rule
  std::vector<uint64_t> Linecommentstarts;  // the first "-" of every "--" comment
  bool Hascomment;
  uint64_t Lastcommentstart;  // the "-" of the last comment begun
  rules::Parsestop Stop;
};

extern Parserecord Parsed;

// Parses rules::Ruletext with the watcher. Returns true when the text
// parses: the closed rule list is then in place, both sentinels included.
// On a parse error it returns false and the rule list holds what was
// built before it (head sentinel, records, a null link at the end).
bool Parsewatched();

// True for the states inside a rule: from its header up to its ")".
bool Isrulestate(rules::Parsestate s);

}  // namespace lint

#endif  // TAVRI_LINT_PARSEWATCH_H_
