// The diagnostics found in the rule text being checked: the byte each one
// points at, whether it is an error or a warning, and its text.
#ifndef TAVRI_LINT_DIAGLIST_H_
#define TAVRI_LINT_DIAGLIST_H_

#include <cstdint>
#include <string>
#include <vector>

namespace lint {

enum class Severity : uint8_t { Warning, Error };

struct Diagnostic {
  uint64_t Ofs;  // the byte it points at, from 0; the text's size for its end
  Severity Level;
  std::string Text;  // places in it are written LINE:COLUMN
};

// The diagnostics of the current text, in the order they were found.
extern std::vector<Diagnostic> Diaglist;

void Adddiagnostic(uint64_t ofs, Severity level, std::string text);

// Empties the list for the next text.
void Cleardiagnostics();

// Puts the list in the order of the text; diagnostics at the same byte keep
// the order in which they were found.
void Sortdiagnostics();

bool Haserror();

}  // namespace lint

#endif  // TAVRI_LINT_DIAGLIST_H_
