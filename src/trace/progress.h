// Progress of a long run of tavri-trace for whoever shows it while the run
// goes on: every so many steps, the steps made so far and the word's
// length. In the WebAssembly build the listener is the module's onProgress
// (index.js of the JavaScript module); the native build has none, and there
// every check below is a constant false that compiles away.
#ifndef TAVRI_TRACE_PROGRESS_H_
#define TAVRI_TRACE_PROGRESS_H_

#include <cstdint>

#include "word/interpreter.h"

namespace trace {

#ifdef __EMSCRIPTEN__
inline constexpr bool Isprogressbuilt = true;
#else
inline constexpr bool Isprogressbuilt = false;
#endif

// The step count at which the next report is due; never, when nobody
// listens.
extern uint64_t Nextprogress;

// Before the steps of a run (or of a replay, which counts from 0 again):
// asks the listener how often it wants to hear.
void Beginprogress();

// Tells the listener, and sets when it hears next.
void Reportprogress(uint64_t steps, uint64_t len);

// After steps steps, the word len bytes long.
inline void Progressat(uint64_t steps, uint64_t len) {
  if constexpr (Isprogressbuilt) {
    if (steps >= Nextprogress) Reportprogress(steps, len);
  }
}

// Makestepsreported when somebody listens.
uint64_t Makestepsinparts(uint64_t done, uint64_t n, bool& ended);

// Makes up to n steps as word::Makesteps does, the first of them step
// number done + 1; with a listener, in parts that end where a report is
// due (the length then from Runlength, which the caller has set).
inline uint64_t Makestepsreported(uint64_t done, uint64_t n, bool& ended) {
  if constexpr (Isprogressbuilt) return Makestepsinparts(done, n, ended);
  else return word::Makesteps(n, ended);
}

}  // namespace trace

#endif  // TAVRI_TRACE_PROGRESS_H_
