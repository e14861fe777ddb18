// The statistics of a run at its end, on standard error: steps made, why
// the run ended, the word's length at the start, at the end and at most,
// the processor time and the steps per second, and a profile with every
// rule in the order they are tried and how many times it applied.
//
// Text:  steps: N
//        end: terminating rule at L:C (RULE) | no rule applies |
//             step limit | loop, the word after step J is the word after
//             step I
//        length: start N, final N, peak N
//        cpu: S.SSSSSS s, N steps/s
//        rule at L:C (RULE): N            (one line a rule)
// JSON:  one object: "steps", "end" ("terminated", "norule", "limit",
//        "loop"), "endrule" or "loopfrom" and "loopto" where they apply,
//        "startlength", "finallength", "peaklength", "cpuseconds",
//        "stepspersecond", and "rules": an array of objects with "rule",
//        "line", "column", "priority", "terminating", "left", "right" and
//        "applied".
#ifndef TAVRI_TRACE_STATSREPORT_H_
#define TAVRI_TRACE_STATSREPORT_H_

namespace trace {

// Writes the statistics of Runinfo and the rule table.
void Putstats();

}  // namespace trace

#endif  // TAVRI_TRACE_STATSREPORT_H_
