#include "cases/parentwatch.h"

#include <signal.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#elif defined(__FreeBSD__)
#include <sys/procctl.h>
#endif

#include "cases/childrun.h"
#include "trace/progress.h"

namespace cases {

namespace {

pid_t Parentpid = 0;

// Steps between two looks at the parent: a few milliseconds of a run.
constexpr uint64_t Watchsteps = uint64_t{1} << 18;

void Checkparent() {
  if (::getppid() != Parentpid) ::_exit(Childorphanstatus);
}

// Asks the system to send SIGKILL on the parent's end; false where it
// cannot.
bool Askdeathsignal() {
#if defined(__linux__)
  return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0;
#elif defined(__FreeBSD__)
  int sig = SIGKILL;
  return ::procctl(P_PID, 0, PROC_PDEATHSIG_CTL, &sig) == 0;
#else
  return false;
#endif
}

uint64_t Stepswatched(uint64_t done, uint64_t n, bool& ended) {
  uint64_t made = 0;
  while (made < n) {
    Checkparent();
    const uint64_t ask = n - made < Watchsteps ? n - made : Watchsteps;
    const uint64_t k = trace::Makestepsreported(done + made, ask, ended);
    made += k;
    if (ended || k < ask) break;
  }
  return made;
}

}  // namespace

trace::Forwardsteps Watchparent(pid_t parent) {
  Parentpid = parent;
  const bool issignalled = Askdeathsignal();
  // The parent may have ended before the request: the child is then
  // another's already.
  Checkparent();
  return issignalled ? nullptr : Stepswatched;
}

}  // namespace cases
