// Standard error for the trace and the statistics: lines gather in a
// buffer that goes out in large writes, so that a line costs no system
// call of its own. A failed write is the run-time error on "StdErr", as for
// every message of the program.
#ifndef TAVRI_TRACE_ERRSTREAM_H_
#define TAVRI_TRACE_ERRSTREAM_H_

#include "text/textbuf.h"

namespace trace {

// Appends the text to what is to be written; writes once 64 KiB gather.
void Puterrtext(const text::Textbuf& piece);

// Writes what has gathered. Called before anything else is written to
// standard error and before the process ends.
void Flusherr();

}  // namespace trace

#endif  // TAVRI_TRACE_ERRSTREAM_H_
