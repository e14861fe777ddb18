// The files tavri-test reads, rule files and cases files and a folder's
// files, read whole as tavri reads a rule file, but never waiting to open
// one: a FIFO without a writer, or a device, cannot hold up the run.
#ifndef TAVRI_CASES_INPUTFILE_H_
#define TAVRI_CASES_INPUTFILE_H_

#include <string>

#include "driver/diagnostics.h"
#include "rules/ruleparser.h"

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

// Thrown by Throwfilefault, the hook of Catchfilefault.
struct Filefault {};
[[noreturn]] void Throwfilefault();

// Runs body() (which returns whether it succeeded) with a file's run-time
// error report caught rather than ending the program: false then, with
// why the report, "PROGRAM: TEXT", and the rule text given back. The hook
// is put back as it was.
template <typename Body>
bool Catchfilefault(Body body, std::string& why) {
  void (*const hook)() = driver::Runerrorhook;
  driver::Runerrorhook = Throwfilefault;
  bool isdone = false;
  try {
    isdone = body();
  } catch (const Filefault&) {
    rules::Releaseruletext();
    const driver::Bytestring text = driver::Lastrunerror();
    why = std::string(driver::Invocationname) + ": " + std::string(text.Ptr, text.Len);
  }
  driver::Runerrorhook = hook;
  return isdone;
}

}  // namespace cases

#endif  // TAVRI_CASES_INPUTFILE_H_
