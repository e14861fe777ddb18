// The files tavri-test reads, rule files and cases files and a folder's
// files, read whole as tavri reads a rule file, but never waiting to open
// one: a FIFO without a writer, or a device, cannot hold up the run.
#ifndef TAVRI_CASES_INPUTFILE_H_
#define TAVRI_CASES_INPUTFILE_H_

#include <string>

namespace cases {

// Reads the file name whole into out. "" and "-" stand for standard input,
// read to its end. A file that cannot be opened or read, a folder
// included, gets tavri's run-time error report (and driver::Runerrorhook).
// A file that is not a regular file is opened without waiting for a
// writer; it is read to its end when isstreamtaken (a FIFO without a
// writer then reads as empty), and otherwise not read: then returns false
// with why the line that says so, "PROGRAM: file `NAME' is not a regular
// file (KIND)".
bool Readinputfile(const std::string& name, bool isstreamtaken, std::string& out, std::string& why);

}  // namespace cases

#endif  // TAVRI_CASES_INPUTFILE_H_
