// The word at the start of a run of tavri-trace: the argument of -w, or the
// input file read as tavri reads it, the empty word allowed either way; and
// a copy of it to go back to for the replays of the loop guard.
#ifndef TAVRI_TRACE_STARTWORD_H_
#define TAVRI_TRACE_STARTWORD_H_

#include <cstdint>

#include "driver/growarray.h"

namespace trace {

// Second phase of tavri-trace: the start word into the word store.
void Readstartword();

// Keeps a copy of the current word, of len bytes, as the start word.
void Keepstartword(uint64_t len);

// The kept start word.
const driver::Growarray<uint8_t>& Keptstartword();

// Makes the kept start word the word again.
void Putstartword();

}  // namespace trace

#endif  // TAVRI_TRACE_STARTWORD_H_
