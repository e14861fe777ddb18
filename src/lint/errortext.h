// The text of a syntax error: what the parser expected in the state that
// met the byte at fault.
#ifndef TAVRI_LINT_ERRORTEXT_H_
#define TAVRI_LINT_ERRORTEXT_H_

#include <cstdint>
#include <string>

#include "rules/casefile.h"
#include "rules/parseobserver.h"

namespace lint {

// The text of each state that can meet an error; null for the states that
// take every byte.
const char* Stateerrortext(rules::Parsestate s);

// The text for a parse error in rules::Ruletext. Some cases get more than
// the state's text: a byte right after a string's closing quote, where
// items or the end of the side were expected (the string most likely ran
// on past a missing quote, so it names where the string opened), a ">"
// after "-" (an arrow written "->"), and a quotation mark other than the
// straight double quote at the fault, which is named. A UTF-8 byte order
// mark at the start of the text is said to be one.
std::string Syntaxerrortext(const rules::Parsestop& stop);

// The text for an error of a cases text (rules::Parsecases), said as for a
// rule file: a byte order mark at its start, a quotation mark other than
// the straight double quote at the fault, and a fault right after a
// string's closing quote where items were expected, with the place where
// that string opened.
std::string Caseserrortext(const uint8_t* text, uint64_t size, const rules::Caseerror& err);

}  // namespace lint

#endif  // TAVRI_LINT_ERRORTEXT_H_
