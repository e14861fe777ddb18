// Checking one rule text: the parse with its syntax error, the sort and the
// checks of tavri, and the warnings; and loading a rule file for it, where
// a file that cannot be read is reported as tavri reports it and the
// program goes on.
#ifndef TAVRI_LINT_FILECHECK_H_
#define TAVRI_LINT_FILECHECK_H_

#include <cstddef>

namespace lint {

// Thrown by Throwrunfailed, after the run-time error report is written.
struct Runfailed {};

// The run-time error hook of tavri-lint (driver::Runerrorhook).
[[noreturn]] void Throwrunfailed();

// Checks the loaded text (rules::Ruletext) and leaves its diagnostics in
// Diaglist, in the order of the text. The rule list is given back, but
// with iskeeplist for a text without an error: then it stays as
// rules::Makerulelist would leave it, sorted and checked. Without
// iswarnings, only the errors: whether tavri would take the rules.
void Checkloadedtext(bool iswarnings = true, bool iskeeplist = false);

// Loads the file (name of len bytes; "" and "-" stand for standard input,
// also a pipe) and checks it. Returns false when it cannot be read: the
// run-time error report has been written, and nothing is loaded. On true
// the text stays loaded for the report; rules::Releaseruletext gives it
// back.
// REQUIRES: driver::Runerrorhook is Throwrunfailed.
bool Checkrulefile(const char* name, size_t len);

// Checkrulefile for a cases file of tavri-test: its syntax error, if any,
// is the one diagnostic.
bool Checkcasesfile(const char* name, size_t len);

}  // namespace lint

#endif  // TAVRI_LINT_FILECHECK_H_
