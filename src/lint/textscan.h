// Reads back, through rules/tokenreader.h, stretches of rule text that the
// parser has accepted: a rule from its "(" (where its header gives a
// priority, digit runs too long for their value, where it ends), a
// disabled rule from its "[" (how much rule-like text it takes in, where
// it ends, a string left open) and a "--" comment (the lines it takes in
// past a lone CR).
#ifndef TAVRI_LINT_TEXTSCAN_H_
#define TAVRI_LINT_TEXTSCAN_H_

#include <cstdint>
#include <vector>

namespace lint {

// A priority above 4294967295 or a character code above 255: the parser
// keeps its value modulo 2^32 or 256.
struct Digitfault {
  uint64_t Ofs;  // its "p" or "#"
  bool Isprio;
  uint32_t Value;  // the value the parser keeps
};

struct Rulescan {
  bool Isclosed;      // the rule's ")" stands before the limit
  uint64_t Closeofs;  // that ")"
  bool Hasprio;       // its header holds a "p"
};

// Scans the rule whose "(" is at start, up to the byte before limit, and
// appends the digit faults of the runs that end before the limit.
// REQUIRES: the parser accepted these bytes.
Rulescan Scanrule(const uint8_t* text, uint64_t start, uint64_t limit,
                  std::vector<Digitfault>& faults);

struct Disabledscan {
  bool Isclosed;      // its ")" stands before the limit
  uint64_t Closeofs;  // that ")", or the limit
  uint64_t Arrowcnt;  // "=>" outside its quoted stretches
  uint64_t Opencnt;   // "(" outside its quoted stretches
  bool Isinstring;    // not closed, and a quoted stretch is still open at the limit
  // The '"' that opens the first quoted stretch holding a line end, else
  // the one that opens the stretch still open; meaningful with Isinstring.
  uint64_t Stringofs;
};

// Scans the disabled rule whose "[" is at start, up to the byte before
// limit: it ends at its first ")" outside double quotes.
Disabledscan Scandisabled(const uint8_t* text, uint64_t start, uint64_t limit);

struct Commentscan {
  bool Isswallowing;  // past a lone CR it takes in a line that is not a comment
  uint64_t Crofs;     // the first lone CR in it
  bool Isatend;       // it runs to the limit: no LF ends it
  uint64_t Endofs;    // the LF that ends it, or the limit
};

// Scans the "--" comment whose first "-" is at start, up to the byte before
// limit. The parser ends it at the next LF only, so a lone CR (one not
// followed by LF) does not end it; a line after such a CR whose first
// byte other than a blank is not "-" is rule text the comment takes in.
Commentscan Scanlinecomment(const uint8_t* text, uint64_t start, uint64_t limit);

}  // namespace lint

#endif  // TAVRI_LINT_TEXTSCAN_H_
