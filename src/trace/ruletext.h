// A rule as the trace shows it: written back in the rule format, so that
// it reads (and parses) as a rule.
#ifndef TAVRI_TRACE_RULETEXT_H_
#define TAVRI_TRACE_RULETEXT_H_

#include <cstdint>

#include "rules/rulelist.h"
#include "text/textbuf.h"

namespace trace {

// Appends a side: runs of printable ASCII other than the double quote (and
// of UTF-8 characters, when text::Isutf8text) in double quotes, every other
// byte as #N, items apart by a blank; "" for the empty side.
void Appendsidetext(text::Textbuf& out, const uint8_t* p, uint64_t n);

// Appends the rule as (pN $ left => right), without "$" when it does not
// terminate.
void Appendruletext(text::Textbuf& out, const rules::Rule* r);

}  // namespace trace

#endif  // TAVRI_TRACE_RULETEXT_H_
