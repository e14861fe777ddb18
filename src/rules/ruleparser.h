// The rule phase: loads the rule file whole, parses it into the rule list in
// file order, orders the list by priority and checks it.
#ifndef TAVRI_RULES_RULEPARSER_H_
#define TAVRI_RULES_RULEPARSER_H_

namespace rules {

// Third phase of a run. Reads Rulefilename, Chbufelmnum, Issort and Ischeck;
// leaves the final rule list. A malformed text ends the run with status 16.
void Readrulefile();

}  // namespace rules

#endif  // TAVRI_RULES_RULEPARSER_H_
