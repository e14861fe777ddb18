// Pieces of the rule phase that tests call directly.
#ifndef TAVRI_RULES_RULEPARSER_INTERNAL_H_
#define TAVRI_RULES_RULEPARSER_INTERNAL_H_

#include <cstdint>

#include "rules/ruleparser.h"

namespace rules {

// Parses size bytes of rule text into the rule list and closes it (head and
// tail sentinel in place). A rule that the text leaves incomplete is not in
// the list. A malformed text ends the run with the parse error, status 16,
// unless a watcher (parseobserver.h) leaves the parse by throwing.
void Filerules(const uint8_t* text, uint64_t size);

}  // namespace rules

#endif  // TAVRI_RULES_RULEPARSER_INTERNAL_H_
