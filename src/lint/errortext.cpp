#include "lint/errortext.h"

#include <cstring>

#include "lint/parsewatch.h"
#include "lint/textplace.h"
#include "rules/ruleparser.h"
#include "rules/textplace.h"
#include "rules/tokenreader.h"

namespace lint {

const char* Stateerrortext(rules::Parsestate s) {
  using rules::Parsestate;
  // There is no default label, so a compiler that warns about unhandled enumerators points out a
  // state added without a text here.
  switch (s) {
    case Parsestate::Betweenrules:
      return "expected `(`, `[` or a comment (`--` or `-/`) between rules";
    case Parsestate::Commentstart:
      return "expected `-` or `/` after `-`: a comment is `-- ...` or `-/ ... /-`";
    case Parsestate::Ruleheader:
      return "expected `$`, a priority (`p` and digits, lower case) or the left side "
             "(`\"` or `#`)";
    case Parsestate::Priodigits: return "expected the digits of a priority after `p`";
    case Parsestate::Leftcountitems:
    case Parsestate::Leftcopyitems:  // the count pass has accepted these bytes
      return "expected `\"`, `#` or `=>`";
    case Parsestate::Leftcountarrow:
    case Parsestate::Leftcopyarrow: return "expected `=>`";
    // A faulty code gets its text in the copy pass; the states that count codes are among those
    // that return null below.
    case Parsestate::Leftcopycode:
    case Parsestate::Rightcopycode: return "character code after `#` expected";
    case Parsestate::Rightstart:
      return "expected the right side (`\"` or `#`; an empty side is `\"\"`); "
             "only blanks may stand after `=>`";
    case Parsestate::Rightcountitems:
    case Parsestate::Rightcopyitems: return "expected `\"`, `#` or `)`";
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
    case Parsestate::Rightcopystring: return nullptr;
  }
  return nullptr;
}

namespace {

// The name of the quotation mark other than the straight double quote that
// begins at p (n bytes there) in UTF-8, or null.
const char* Curlyquotename(const uint8_t* p, uint64_t n) {
  struct Quote {
    uint8_t Bytes[3];
    uint8_t Len;
    const char* Name;
  };
  // Bytes past Len are padding and are not compared, so the two-byte marks fit the same table.
  static const Quote quotes[] = {
      {{0xe2, 0x80, 0x9c}, 3, "the left double quotation mark U+201C"},
      {{0xe2, 0x80, 0x9d}, 3, "the right double quotation mark U+201D"},
      {{0xe2, 0x80, 0x9e}, 3, "the double low-9 quotation mark U+201E"},
      {{0xe2, 0x80, 0x9f}, 3, "the double high-reversed-9 quotation mark U+201F"},
      {{0xe2, 0x80, 0x98}, 3, "the left single quotation mark U+2018"},
      {{0xe2, 0x80, 0x99}, 3, "the right single quotation mark U+2019"},
      {{0xe2, 0x80, 0x9a}, 3, "the single low-9 quotation mark U+201A"},
      {{0xe2, 0x80, 0xb3}, 3, "the double prime U+2033"},
      {{0xc2, 0xab, 0}, 2, "the left-pointing double angle quotation mark U+00AB"},
      {{0xc2, 0xbb, 0}, 2, "the right-pointing double angle quotation mark U+00BB"},
  };
  for (const Quote& q : quotes) {
    // Testing n first keeps memcmp inside the text when it ends in the middle of a sequence: with
    // e2 80 as the last two bytes, n is 2 and no three-byte entry is tried.
    if (n >= q.Len && std::memcmp(p, q.Bytes, q.Len) == 0) return q.Name;
  }
  if (n >= 1 && p[0] == '\'') return "a single quote `'`";
  return nullptr;
}

// The opening quote of a string of the rule the parse stopped in that ends
// right before byte at, read again from the rule's "(".
bool Stringendingat(uint64_t at, uint64_t& open) {
  if (Parsed.Rulestarts.empty()) return false;
  for (uint64_t i = Parsed.Rulestarts.back() + 1;;) {
    const rules::Token t = rules::Readtoken(rules::Ruletext, at, i);
    if (t.Kind == rules::Tokenkind::End) return false;
    if (t.Kind == rules::Tokenkind::String && t.End == at && !t.Isopen) {
      open = t.Ofs;
      return true;
    }
    i = t.End;
  }
}

bool Isbom(const uint8_t* text, uint64_t size) {
  return size >= 3 && text[0] == 0xef && text[1] == 0xbb && text[2] == 0xbf;
}

// The text about a byte order mark at the start of a file that prog reads.
std::string Bomtext(const char* prog) {
  return std::string(
             "the file begins with a UTF-8 byte order mark (the bytes #239 #187 #191, "
             "shown by most editors as nothing): ") +
         prog + " reads it as part of the text, not as a mark; save the file without it";
}

const char Unterminatedhint[] =
    " (unterminated string? strings have no escapes; a double quote is written `#34`)";

}  // namespace

std::string Caseserrortext(const uint8_t* text, uint64_t size, const rules::Caseerror& err) {
  const uint64_t at = err.Ofs;
  if (at == 0 && Isbom(text, size)) return Bomtext("tavri-test");
  if (at < size) {
    const char* quote = Curlyquotename(text + at, size - at);
    if (quote != nullptr) {
      return err.Text + " (found " + quote + "; a cases file quotes with `\"`)";
    }
  }
  // Where items or the end of the side were expected, right after a
  // string's closing quote: the string most likely ran on past a missing
  // quote. The tokens up to the fault are those the parser read.
  if (err.Text.rfind("expected `\"`, `#`", 0) != 0) return err.Text;
  for (uint64_t i = 0; i < at;) {
    const rules::Token t = rules::Readtoken(text, size, i);
    if (t.Kind == rules::Tokenkind::End || t.Ofs >= at) break;
    if (t.Kind == rules::Tokenkind::String && t.End == at && !t.Isopen) {
      return err.Text + " after the string opened at " +
             rules::Placetext(rules::Placeat(text, size, t.Ofs)) + Unterminatedhint;
    }
    i = t.End;
  }
  return err.Text;
}

std::string Syntaxerrortext(const rules::Parsestop& stop) {
  using rules::Parsestate;
  const uint8_t* text = rules::Ruletext;
  const uint64_t size = rules::Ruletextsize;
  const char* base = Stateerrortext(stop.State);
  std::string out = base != nullptr ? base : "unexpected byte";
  uint64_t at = stop.Position - 1;  // the byte at fault
  if (at == 0 && Isbom(text, size)) return Bomtext("tavri");
  if (at < size) {
    const char* quote = Curlyquotename(text + at, size - at);
    if (quote != nullptr) return out + " (found " + quote + "; the rule format quotes with `\"`)";
  }
  bool initems = stop.State == Parsestate::Leftcountitems ||
                 stop.State == Parsestate::Rightcountitems;
  uint64_t open;
  if (initems && Stringendingat(at, open)) {
    out += " after the string opened at " + Placetext(open) + Unterminatedhint;
  } else if (stop.State == Parsestate::Commentstart && text[at] == '>') {
    out += " (the arrow is `=>`)";
  }
  return out;
}

}  // namespace lint
