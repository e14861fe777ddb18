// A job's rule file in the process that runs its cases: read as tavri-test
// reads its files (inputfile.h), checked as tavri-lint checks it and made
// into the final rule list, on which each case is then run and judged
// (caserun.h, Checkcase). tavri-test's child does it and sends the results
// through its pipe (childrun.h); where no child can be started (the
// WebAssembly build) the program does it itself (jobhere.cpp).
#ifndef TAVRI_CASES_JOBCASE_H_
#define TAVRI_CASES_JOBCASE_H_

#include <string>

namespace cases {

// Loads the rule file and checks it for errors alone; true with the final
// rule list in place, false with the line that says why tavri would not
// take the rules (the first error, or the file is not a regular file), one
// line: no line feed or carriage return in it. A file that cannot be read
// gets tavri's run-time error report (and driver::Runerrorhook). The text
// stays lent to the rule phase (rules::Ruletext) until the next call.
bool Loadjobrules(const std::string& name, std::string& why);

}  // namespace cases

#endif  // TAVRI_CASES_JOBCASE_H_
