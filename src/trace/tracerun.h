// The run of tavri-trace: the steps of the interpreter, watched as the
// options ask, and the end of the process after the output is written.
//
// A run with none of -t, -s, --loops and --json makes its steps in one
// call of the interpreter, as tavri does: the limit costs nothing. A
// watched run makes them a step at a time and takes what each did from the
// search itself (word::Laststep).
#ifndef TAVRI_TRACE_TRACERUN_H_
#define TAVRI_TRACE_TRACERUN_H_

namespace trace {

// Fourth phase of tavri-trace: runs the rules on the word, with the
// limit, the trace, the statistics and the loop guard asked for. Leaves
// the word to write in the word store and what happened in Runinfo.
void Runtraced();

// After the output is written: the statistics, then the line of a stop by
// the limit (status 3) or the loop guard (status 4), or the normal end.
[[noreturn]] void Endtraced();

}  // namespace trace

#endif  // TAVRI_TRACE_TRACERUN_H_
