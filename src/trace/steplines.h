// The trace: a line a step on standard error, and one before the first
// step with the word at the start; as text or, with --json, as JSON Lines.
//
// Text:  step 0: WORD
//        step N: rule at L:C (RULE) pos P: WORD
// JSON:  {"step":0,"length":N,"from":F,"word":"..."}
//        {"step":N,"rule":K,"line":L,"column":C,"priority":P,
//         "terminating":false,"left":"...","right":"...","pos":P,
//         "length":N,"from":F,"word":"..."}
// L:C is the rule's place in the rule file; in JSON, K counts the rules
// from 1 in the order they are tried. P is the occurrence's position, from
// 0. WORD is the word after the step as text/wordtext.h shows it, the
// right side just written marked; the JSON word is the same window as
// plain bytes, from position F on.
#ifndef TAVRI_TRACE_STEPLINES_H_
#define TAVRI_TRACE_STEPLINES_H_

#include <cstdint>

#include "word/stepreport.h"

namespace trace {

// Whether the word is found through the word index (a window) or walked
// from its head (the whole word, --width 0). Set before the first line.
extern bool Iswindowindexed;

// The line of the word at the start, of len bytes.
void Putstartline(uint64_t len);

// The line of step number step, described by r, after which the word has
// len bytes.
void Putstepline(uint64_t step, const word::Stepreport& r, uint64_t len);

}  // namespace trace

#endif  // TAVRI_TRACE_STEPLINES_H_
