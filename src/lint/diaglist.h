// The diagnostics found in the rule text being checked: the byte each one
// points at, whether it is an error or a warning, and what it says.
#ifndef TAVRI_LINT_DIAGLIST_H_
#define TAVRI_LINT_DIAGLIST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rules/textplace.h"

namespace lint {

enum class Severity : uint8_t { Warning, Error };

// What a diagnostic says. Most keep their text; a large rule set can have a
// dead rule a line, so those warnings keep only the place of the rule that
// covers them, and their text is put together when it is written.
enum class Message : uint8_t {
  Text,          // Diagtexts[Textindex]
  Deadbyempty,   // the rule at Cover, tried before, has an empty left side
  Deadbysame,    // ... has the same left side
  Deadbyinside,  // ... has a left side that occurs in this one's
};

struct Diagnostic {
  uint64_t Ofs;  // the byte it points at, from 0; the text's size for its end
  Severity Level;
  Message Kind;
  uint32_t Textindex;
  rules::Textplace Cover;
};

// The diagnostics of the current text, in the order they were found, and
// the texts of those that keep one.
extern std::vector<Diagnostic> Diaglist;
extern std::vector<std::string> Diagtexts;

void Adddiagnostic(uint64_t ofs, Severity level, std::string text);

// The warning that the rule at ofs can never apply because of the rule at
// cover, tried before it; kind is one of the Deadby kinds.
void Adddeadrule(uint64_t ofs, Message kind, rules::Textplace cover);

// What d says, places in it written LINE:COLUMN, appended to out.
void Appenddiagnostictext(std::string& out, const Diagnostic& d);
std::string Diagnostictext(const Diagnostic& d);

// Empties the list for the next text.
void Cleardiagnostics();

// Puts the list in the order of the text; diagnostics at the same byte keep
// the order in which they were found.
void Sortdiagnostics();

bool Haserror();

}  // namespace lint

#endif  // TAVRI_LINT_DIAGLIST_H_
