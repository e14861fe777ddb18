// A child of tavri-test ends when its parent ends, whatever ends the
// parent (SIGKILL too): where the system offers it, it sends the child
// SIGKILL on the parent's end; elsewhere the child itself looks, between
// parts of its runs, whether its parent is still the one that started it,
// and its next record finds the pipe closed.
#ifndef TAVRI_CASES_PARENTWATCH_H_
#define TAVRI_CASES_PARENTWATCH_H_

#include <sys/types.h>

#include "trace/loopguard.h"

namespace cases {

// Called in a new child of parent, first thing: asks the system to end it
// with its parent, and ends it at once (Childorphanstatus) when the parent
// has gone already. Returns what its runs are to make their steps with
// (trace::Runguarded): null where the system ends the child, otherwise
// steps in parts with a look at the parent before each.
trace::Forwardsteps Watchparent(pid_t parent);

}  // namespace cases

#endif  // TAVRI_CASES_PARENTWATCH_H_
