// The rules of the run in the order they are tried, with what the trace
// and the statistics show of each: its place in the rule file, its text
// written back, and how many times it has applied.
#ifndef TAVRI_TRACE_RULETABLE_H_
#define TAVRI_TRACE_RULETABLE_H_

#include <cstdint>

#include "driver/growarray.h"
#include "rules/rulelist.h"
#include "rules/textplace.h"
#include "text/textbuf.h"
#include "trace/ruletext.h"

namespace trace {

struct Ruleentry {
  const rules::Rule* Rule;
  rules::Textplace Place;  // of its "(" in the rule file
  uint64_t Textfrom;       // its text in Ruletexts
  uint64_t Textto;
  uint64_t Appliedcnt;  // steps it has made
};

// Entry k is rule k of the final list, from 0.
extern driver::Growarray<Ruleentry> Ruletable;
extern text::Textbuf Ruletexts;

// Makes the table from the final rule list and the rule text, with every
// count 0.
void Makeruletable();

// Appends "rule at L:C (text)" for entry k: its place in the rule file and
// its text, whose "pN" is its priority.
void Appendruleref(text::Textbuf& out, uint64_t k);

}  // namespace trace

#endif  // TAVRI_TRACE_RULETABLE_H_
