// A rule as the trace shows it: written back in the rule format, so that
// it reads (and parses) as a rule, and its place in the rule file.
#ifndef TAVRI_TRACE_RULETEXT_H_
#define TAVRI_TRACE_RULETEXT_H_

#include <cstdint>

#include "rules/rulelist.h"
#include "trace/textbuf.h"

namespace trace {

// Appends a side: runs of printable ASCII other than the double quote in
// double quotes, every other byte as #N, items apart by a blank; "" for the
// empty side.
void Appendsidetext(Textbuf& out, const uint8_t* p, uint64_t n);

// Appends the rule as (pN $ left => right), without "$" when it does not
// terminate.
void Appendruletext(Textbuf& out, const rules::Rule* r);

// The line and column (both from 1, the column in bytes) of the byte at
// offset ofs of a text.
struct Linecolumn {
  uint64_t Line;
  uint64_t Column;
};

// The places of cnt offsets of text, in one pass over it: places[i] for
// offsets[i]. The offsets may come in any order.
void Findplaces(const uint8_t* text, uint64_t size, const uint64_t* offsets, uint64_t cnt,
                Linecolumn* places);

}  // namespace trace

#endif  // TAVRI_TRACE_RULETEXT_H_
