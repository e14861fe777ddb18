// The report of tavri-test on standard output: for each rule file, as soon
// as it and the ones before it are done, a line for each failing case (for
// every case with -v) and a summary line, and at the end a line with the
// totals; or all of it as JSON Lines. The JUnit XML report is written to
// its file at the end.
#ifndef TAVRI_CASES_TESTREPORT_H_
#define TAVRI_CASES_TESTREPORT_H_

#include <string>

#include "cases/job.h"

namespace cases {

// The lines of one finished job. Passed to Runjobs.
void Reportjob(const Job& job);

// The line of one case, without its line feed: "FILE:LINE: case NAME: ...".
std::string Caseline(const Job& job, size_t index);

// Runs the jobs with the report, writes the totals and the JUnit file, and
// ends the process: status 0 when every case passed, 1 when one failed,
// Setupfaultstatus (testsettings.h) when a rule file could not be used.
[[noreturn]] void Checkall();

}  // namespace cases

#endif  // TAVRI_CASES_TESTREPORT_H_
