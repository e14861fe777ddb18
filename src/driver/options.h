// Command-line options: the option table, the help and about screens and
// the parameter error.
#ifndef TAVRI_DRIVER_OPTIONS_H_
#define TAVRI_DRIVER_OPTIONS_H_

namespace driver {

// Keeps the process's argument vector for Evaluateparams and takes the
// invocation name from it. Called once by the entry point.
void Setarguments(int argc, char** argv);

// First phase of a run: walks the arguments from the first to the last and
// sets the settings they name; ends the run after a screen (status 0) or on
// an argument it cannot use (status 1).
void Evaluateparams();

}  // namespace driver

#endif  // TAVRI_DRIVER_OPTIONS_H_
