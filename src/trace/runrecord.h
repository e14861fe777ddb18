// What a run of tavri-trace has done so far: the steps, the word's length,
// why it ended and what it cost. Kept by the run (tracerun.cpp); read by
// the trace lines and the statistics.
#ifndef TAVRI_TRACE_RUNRECORD_H_
#define TAVRI_TRACE_RUNRECORD_H_

#include <cstdint>

namespace trace {

enum class Endkind : uint8_t {
  Running,
  Terminated,  // a terminating rule applied (Endrule)
  Norule,      // no rule applies
  Limit,       // the step limit stopped it
  Loop,        // the word after step Loopto is the word after step Loopfrom
  Toolong,     // the word grew past the length limit (Curlen characters)
};

struct Runrecord {
  uint64_t Stepcnt;   // steps made
  uint64_t Startlen;  // the word's length at the start, now, and at most
  uint64_t Curlen;
  uint64_t Peaklen;
  Endkind End;
  uint64_t Endrule;  // entry of the rule table that ended it
  uint64_t Loopfrom;
  uint64_t Loopto;
  uint64_t Cpunanos;  // processor time of the run
};

extern Runrecord Runinfo;

}  // namespace trace

#endif  // TAVRI_TRACE_RUNRECORD_H_
