// The report of tavri-test on standard output: for each rule file, as soon
// as it and the ones before it are done, a line for each failing case (for
// every case with -v) and a summary line, and at the end a line with the
// totals; or all of it as JSON Lines (casereport.h). The JUnit XML report
// is written to its file at the end (reportfile.h).
#ifndef TAVRI_CASES_TESTREPORT_H_
#define TAVRI_CASES_TESTREPORT_H_

#include "cases/job.h"

namespace cases {

// The lines of one finished job. Passed to Runjobs.
void Reportjob(const Job& job);

// Runs the jobs with the report, writes the totals and the JUnit file, and
// ends the process: Passedstatus when every case passed, Failedstatus when
// one failed (a rule file that could not be used included),
// Setupfaultstatus (testsettings.h) when a folder's cases could not be
// used.
[[noreturn]] void Checkall();

}  // namespace cases

#endif  // TAVRI_CASES_TESTREPORT_H_
