// Warnings about the text as the parser read it: a rule left unfinished
// and a block comment left open by the end of the text, disabled rules that
// take in more than one rule or end inside a string, "--" comments that
// run on past a lone CR, and digit runs whose value does not fit.
#ifndef TAVRI_LINT_TEXTWARNINGS_H_
#define TAVRI_LINT_TEXTWARNINGS_H_

namespace lint {

// Looks at rules::Ruletext as far as the last parse (lint::Parsed) read
// it: up to the byte at fault after a parse error, else to its end.
void Checktextwarnings();

}  // namespace lint

#endif  // TAVRI_LINT_TEXTWARNINGS_H_
