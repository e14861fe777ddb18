// The options of tavri-trace: tavri's, with the same meaning, and its own
// (the word as an argument, the step and length limits, the trace, the
// statistics, the loop guard and JSON Lines), with its own help and about
// screens.
#ifndef TAVRI_TRACE_TRACEOPTIONS_H_
#define TAVRI_TRACE_TRACEOPTIONS_H_

#include <cstdint>

#include "driver/settings.h"

namespace trace {

struct Tracesettingsrecord {
  bool Isword;  // the word is Word, not the input file's
  driver::Bytestring Word;
  bool Islimit;  // stop after Limit steps
  uint64_t Limit;
  bool Ismaxlength;  // stop once the word is longer than Maxlength
  uint64_t Maxlength;
  bool Istrace;    // a line a step
  uint64_t Width;  // columns of the word in a line, 0: all of it
  bool Isstats;    // statistics at the end
  bool Isloops;    // stop when a word comes again
  bool Isjson;     // trace and statistics as JSON Lines
};

extern Tracesettingsrecord Tracesettings;

// The first phase of tavri-trace: reads the arguments after the program's
// name as a companion does (text/commandline.h), tavri's -i, -o and -r
// among them, and sets Tracesettings and driver::Settings. --json alone
// stands for --json -t -s.
void Evaluatetraceparams(int argc, char** argv);

// The fixed texts of the two screens.
extern const char Tracehelpscreen[];
const char* Traceaboutscreen();

}  // namespace trace

#endif  // TAVRI_TRACE_TRACEOPTIONS_H_
