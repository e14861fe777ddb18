// A job's work inside one process: the rule file loaded and checked, then
// each case run on it and judged, its result made here and nowhere else.
// tavri-test's child does it and sends the results through its pipe
// (childrun.h); where no child can be started (the WebAssembly build) the
// program does it itself (jobhere.cpp).
#ifndef TAVRI_CASES_JOBCASE_H_
#define TAVRI_CASES_JOBCASE_H_

#include <string>

#include "cases/job.h"
#include "rules/casefile.h"

namespace cases {

// Gives the job one result a case, none of them run yet.
void Clearresults(Job& job);

// Loads the rule file and checks it as tavri-lint checks it, for errors
// alone; true with the final rule list in place, false with the first
// error's line (no line feed, tab or byte 2 in it) when tavri would not take
// the rules. A file that cannot be read ends the process as tavri ends.
bool Loadjobrules(const char* name, std::string& why);

// Runs the case on the rule list Loadjobrules left (Runcase, under the
// case's own step limit or Testsettings') and judges it. With --json the
// result holds the whole word of a run that ended.
Caseresult Judgecase(const rules::Case& c);

}  // namespace cases

#endif  // TAVRI_CASES_JOBCASE_H_
