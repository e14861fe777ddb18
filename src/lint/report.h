// Writing the diagnostics of the checked text to standard output: one line
// FILE:LINE:COLUMN: error|warning: TEXT each, followed by the source line
// and a caret under the column unless Lintsettings.Iscaret is off; or JSON
// Lines when Lintsettings.Isjson is set, with the bytes of strings written
// as text/jsontext.h says.
#ifndef TAVRI_LINT_REPORT_H_
#define TAVRI_LINT_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "lint/diaglist.h"
#include "rules/textplace.h"

namespace lint {

// Writes Diaglist for the text loaded now (rules::Ruletext), naming it
// displayname. A failed write is the run-time error on "Output".
void Writereport(const std::string& displayname);

// The lines of Writereport for one diagnostic, appended to out.
void Formatdiagnostic(std::string& out, const std::string& displayname, size_t index);

// What follows the file name in a diagnostic's first line,
// ":LINE:COLUMN: error: " or ": warning: ", written to buf, which has room
// for Diagnosticheadbytes; gives the bytes written.
constexpr size_t Diagnosticheadbytes = 1 + rules::Placebytes + 11;
size_t Formatdiagnostichead(const rules::Textplace& p, Severity level, char* buf);

// A diagnostic's first line without its line feed, FILE:LINE:COLUMN:
// LEVEL: TEXT, for a program that reports a file's fault as tavri-lint
// does.
std::string Diagnosticline(const std::string& file, const rules::Textplace& p, Severity level,
                           const std::string& text);

// The source line of byte ofs and a line with a caret under it, each with
// its line feed. Bytes are shown as text/wordtext.h says, except that every
// printable ASCII byte and the tab stand for themselves; a long line is cut
// to a window around the column, marked by "..." where it was cut; tabs
// are kept in the caret line, so that the caret stands under its byte.
void Appendsourceandcaret(std::string& out, uint64_t ofs);

}  // namespace lint

#endif  // TAVRI_LINT_REPORT_H_
