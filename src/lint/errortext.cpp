#include "lint/errortext.h"

#include "lint/textplace.h"
#include "rules/ruleparser.h"

namespace lint {

const char* Stateerrortext(rules::Parsestate s) {
  using rules::Parsestate;
  switch (s) {
    case Parsestate::Betweenrules:
      return "expected `(`, `[` or a comment (`--` or `-/`) between rules";
    case Parsestate::Commentstart:
      return "expected `-` or `/` after `-`: a comment is `-- ...` or `-/ ... /-`";
    case Parsestate::Ruleheader:
      return "expected `$`, a priority (`p` and digits, lower case) or the left side "
             "(`\"` or `#`)";
    case Parsestate::Priodigits:
      return "expected the digits of a priority after `p`";
    case Parsestate::Leftcountitems:
    case Parsestate::Leftcopyitems:  // the count pass has accepted these bytes
      return "expected `\"`, `#` or `=>`";
    case Parsestate::Leftcountarrow:
    case Parsestate::Leftcopyarrow:
      return "expected `=>`";
    case Parsestate::Leftcopycode:
    case Parsestate::Rightcopycode:
      return "character code after `#` expected";
    case Parsestate::Rightstart:
      return "expected the right side (`\"` or `#`; an empty side is `\"\"`); "
             "only blanks may stand after `=>`";
    case Parsestate::Rightcountitems:
    case Parsestate::Rightcopyitems:
      return "expected `\"`, `#` or `)`";
    case Parsestate::Disabledrule:
    case Parsestate::Disabledquote:
    case Parsestate::Linecomment:
    case Parsestate::Blockcomment:
    case Parsestate::Blockslash:
    case Parsestate::Leftcountstring:
    case Parsestate::Leftcountcode:
    case Parsestate::Leftcopystring:
    case Parsestate::Rightcountstring:
    case Parsestate::Rightcountcode:
    case Parsestate::Rightcopystring:
      return nullptr;
  }
  return nullptr;
}

std::string Syntaxerrortext(const rules::Parsestop& stop) {
  using rules::Parsestate;
  const uint8_t* text = rules::Ruletext;
  const char* base = Stateerrortext(stop.State);
  std::string out = base != nullptr ? base : "unexpected byte";
  uint64_t at = stop.Position - 1;  // the byte at fault
  bool initems = stop.State == Parsestate::Leftcountitems ||
                 stop.State == Parsestate::Rightcountitems;
  if (initems && at > 0 && text[at - 1] == '"') {
    // In these states a double quote just before can only have closed a
    // string, and a string holds no double quote: the one before it opened
    // the string.
    uint64_t open = at - 1;
    bool found = false;
    while (open > 0 && !found) found = text[--open] == '"';
    if (found) {
      out += " after the string opened at " + Placetext(open) +
             " (unterminated string? strings have no escapes; a double quote is "
             "written `#34`)";
    }
  } else if (stop.State == Parsestate::Commentstart && text[at] == '>') {
    out += " (the arrow is `=>`)";
  }
  return out;
}

}  // namespace lint
