// Preconditions checked in the check builds: Requires(cond) states what a
// routine's "REQUIRES:" comment says. Where TAVRI_CHECK_STEPS is defined
// (the sanitizer, fuzz and coverage builds) a false cond ends the process
// with the condition and its place on standard error; elsewhere it is
// nothing, and cond is not evaluated.
#ifndef TAVRI_DRIVER_REQUIRES_H_
#define TAVRI_DRIVER_REQUIRES_H_

namespace driver {

// Writes "requirement broken: <cond> (<file>:<line>)" and aborts, so that
// a sanitizer or a fuzzer sees the failure where it happened.
[[noreturn, gnu::cold, gnu::noinline]] void Failrequirement(const char* cond, const char* file,
                                                            int line);

}  // namespace driver

#ifdef TAVRI_CHECK_STEPS
#define Requires(cond) \
  ((cond) ? static_cast<void>(0) : driver::Failrequirement(#cond, __FILE__, __LINE__))
#else
#define Requires(cond) static_cast<void>(sizeof(!(cond)))
#endif

#endif  // TAVRI_DRIVER_REQUIRES_H_
