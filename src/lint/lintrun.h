// The run of tavri-lint over its files, one after another.
#ifndef TAVRI_LINT_LINTRUN_H_
#define TAVRI_LINT_LINTRUN_H_

#include <string>

namespace lint {

// The name a file goes by in diagnostics: "<stdin>" for "" and "-".
std::string Displayname(const char* name);

// Checks every file of Lintsettings (standard input when there is none)
// and writes the diagnostics of each before the next is read. A file that
// cannot be read gets the run-time error report, and the run goes on with
// the next. Returns the exit status: 2 when there was an error or a file
// could not be read, else 1 when there was a warning, else 0. A failed
// write to standard output throws Runfailed, after its report.
// REQUIRES: driver::Runerrorhook is Throwrunfailed.
int Lintfiles();

}  // namespace lint

#endif  // TAVRI_LINT_LINTRUN_H_
