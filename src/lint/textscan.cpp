#include "lint/textscan.h"

#include "rules/textplace.h"
#include "rules/tokenreader.h"

namespace lint {

using rules::Token;
using rules::Tokenkind;

namespace {

// The limit a digit fault passes: of a priority, of a code.
constexpr uint64_t Priolimit = UINT32_MAX;
constexpr uint64_t Codelimit = 255;

}  // namespace

Rulescan Scanrule(const uint8_t* text, uint64_t start, uint64_t limit,
                  std::vector<Digitfault>& faults) {
  Rulescan res = {false, limit, false};
  bool inheader = true;  // the header ends at the first item of the left side
  uint64_t i = start + 1;
  for (;;) {
    const Token t = rules::Readtoken(text, limit, i);
    if (t.Isopen && t.Kind != Tokenkind::Linecomment) break;  // a string or block comment
    uint64_t from = 0, to = 0;                                // a digit run that ended
    bool isprio = false;
    uint32_t kept = 0;  // its value modulo 2^32
    switch (t.Kind) {
      case Tokenkind::End: return res;
      case Tokenkind::String: inheader = false; break;
      case Tokenkind::Code:
        inheader = false;
        from = t.Ofs + 1;
        to = t.End;
        kept = t.Value;
        break;
      case Tokenkind::Byte:
        if (text[t.Ofs] == ')') {
          res.Isclosed = true;
          res.Closeofs = t.Ofs;
          return res;
        }
        if (text[t.Ofs] == 'p' && inheader) {
          isprio = true;
          from = t.End;
          to = rules::Readdigits(text, limit, from, kept);
        }
        break;
      default: break;  // a comment
    }
    if (to != 0) {
      if (to == limit) break;  // the run did not end
      uint64_t exact;
      if (!rules::Digitsvalue(text, from, to, isprio ? Priolimit : Codelimit, exact)) {
        faults.push_back({t.Ofs, isprio, isprio ? kept : (kept & 255u)});
      }
      if (isprio) res.Hasprio = true;
      i = to;
    } else {
      i = t.End;
    }
  }
  return res;
}

Disabledscan Scandisabled(const uint8_t* text, uint64_t start, uint64_t limit) {
  Disabledscan res = {false, limit, 0, 0, false, 0};
  uint64_t quoteofs = 0;            // the '"' that opened the last quoted stretch
  bool haslinebreakstring = false;  // a quoted stretch so far held a line end
  uint64_t linebreakofs = 0;
  for (uint64_t i = start + 1;;) {
    const Token t = rules::Readdisabledpiece(text, limit, i);
    if (t.Kind == Tokenkind::End) break;
    i = t.End;
    if (t.Kind == Tokenkind::String) {
      quoteofs = t.Ofs;
      for (uint64_t k = t.Ofs + 1; k < t.End && !haslinebreakstring; ++k) {
        if (text[k] == '\n' || text[k] == '\r') {
          haslinebreakstring = true;
          linebreakofs = t.Ofs;
        }
      }
      if (t.Isopen) {
        res.Isinstring = true;
        break;
      }
      continue;
    }
    const uint8_t c = text[t.Ofs];
    if (c == ')') {
      res.Isclosed = true;
      res.Closeofs = t.Ofs;
      return res;
    }
    if (c == '(') ++res.Opencnt;
    if (c == '=' && i < limit && text[i] == '>') ++res.Arrowcnt;
  }
  res.Stringofs = haslinebreakstring ? linebreakofs : quoteofs;
  return res;
}

Commentscan Scanlinecomment(const uint8_t* text, uint64_t start, uint64_t limit) {
  const Token t = rules::Readtoken(text, limit, start);
  // The comment's LF, if any, is not part of what is looked at.
  const uint64_t end = t.Isopen ? limit : t.End - 1;
  Commentscan res = {false, 0, t.Isopen, end};
  bool pastcr = false;
  bool atlinestart = false;  // only blanks since the last lone CR
  for (uint64_t i = start + 2; i < end; ++i) {
    const uint8_t c = text[i];
    if (c == '\r' && rules::Endsline(text, limit, i)) {  // a lone CR
      if (!pastcr) res.Crofs = i;
      pastcr = true;
      atlinestart = true;
    } else if (atlinestart && !rules::Isblank(c)) {
      atlinestart = false;
      if (c != '-') res.Isswallowing = true;
    }
  }
  return res;
}

}  // namespace lint
