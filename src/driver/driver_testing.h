// Test seam of the driver: puts its process-wide state back to the state of
// process start. Tests only; the program never calls it.
#ifndef TAVRI_DRIVER_DRIVER_TESTING_H_
#define TAVRI_DRIVER_DRIVER_TESTING_H_

namespace driver {

// Settings back to their defaults, no invocation name.
void Resetsettings();

// When set, called with the exit status in place of ending the process; it
// must not return (a fuzzing harness jumps back out of the run).
extern void (*Exithook)(int status);

}  // namespace driver

#endif  // TAVRI_DRIVER_DRIVER_TESTING_H_
