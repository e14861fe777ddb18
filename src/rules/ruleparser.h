// The rule phase: loads the rule file whole, parses it into the rule list in
// file order, orders the list by priority and checks it.
#ifndef TAVRI_RULES_RULEPARSER_H_
#define TAVRI_RULES_RULEPARSER_H_

#include <cstdint>

namespace rules {

// Third phase of a run. Reads Rulefilename, Chbufelmnum, Issort and Ischeck;
// leaves the final rule list. A malformed text ends the run with status 16.
void Readrulefile();

// The first half of the rule phase: loads the file named by Rulefilename
// whole into Ruletext. A file whose size cannot be taken (a pipe, a
// terminal) ends the run with report 446, unless readtoend: it is then read
// to its end.
void Loadruletext(bool readtoend);

// The second half: parses the loaded text into the rule list, sorts it when
// Issort and checks it when Ischeck.
void Makerulelist();

// The parse alone, the first step of Makerulelist: leaves the loaded text
// as the closed rule list (both sentinels in place), in file order.
void Parseruletext();

// Gives back the storage of the loaded text; Ruletext becomes null. For a
// program that loads one rule file after another.
void Releaseruletext();

// The rule text of the run, loaded whole; it stays allocated after parsing.
extern uint8_t* Ruletext;
extern uint64_t Ruletextsize;  // bytes of it that were read

}  // namespace rules

#endif  // TAVRI_RULES_RULEPARSER_H_
