// The file of the JUnit report (--junit): looked at before anything is
// read, so that a report that would replace one of the run's own files,
// or that cannot be written, stops the run before it starts; written to a
// new file in the same folder and renamed over the old one only once it
// is whole, so that a run that is killed or fails leaves no half report.
// A report that is not a regular file (standard output "-", a device, a
// FIFO) is written in place.
#ifndef TAVRI_CASES_REPORTFILE_H_
#define TAVRI_CASES_REPORTFILE_H_

#include <string>

namespace cases {

// Whether the report goes to standard output ("-"), in place of the text
// or JSON report.
bool Isreportonstdout();

// Looks at the report's file, when there is one: one that is a file the
// run reads (the same device and inode as a cases file, a rule file or a
// file of a folder, as named) is the bad argument "PROGRAM: --junit `NAME'
// names a file that the run reads: `INPUT'"; a folder, or one in a folder
// that cannot be written, gets tavri's run-time error report. Either ends
// the run with Setupfaultstatus.
void Checkreportfile();

// Writes the whole document as the report: a failure gets tavri's
// run-time error report, naming the report's file.
void Writereportfile(const std::string& doc);

// Ends the run as a fault of the set-up, after the line (none when null)
// on standard error: takes away a new report not yet renamed and the
// report an earlier run left at the same name, so that neither is taken
// for this run's, and ends with Setupfaultstatus.
[[noreturn]] void Endsetupfault(const char* line);

}  // namespace cases

#endif  // TAVRI_CASES_REPORTFILE_H_
