#include "lint/textscan.h"

namespace lint {

namespace {

bool Isdigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool Isblank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

Rulescan Scanrule(const uint8_t* text, uint64_t start, uint64_t limit,
                  std::vector<Digitfault>& faults) {
  Rulescan res = {false, limit, false};
  bool inheader = true;  // the header ends at the first item of the left side
  uint64_t i = start + 1;
  while (i < limit) {
    uint8_t c = text[i];
    if (c == '"') {  // a string: nothing in it means anything
      inheader = false;
      ++i;
      while (i < limit && text[i] != '"') ++i;
      if (i == limit) break;
      ++i;
    } else if (c == '-' && i + 1 < limit && text[i + 1] == '-') {
      i += 2;
      while (i < limit && text[i] != '\n') ++i;
      if (i < limit) ++i;
    } else if (c == '-' && i + 1 < limit && text[i + 1] == '/') {
      // The "/" of the opening "-/" does not count towards the closing "/-".
      i += 2;
      while (i + 1 < limit && !(text[i] == '/' && text[i + 1] == '-')) ++i;
      if (i + 1 >= limit) break;
      i += 2;
    } else if (c == '#' || (c == 'p' && inheader)) {
      bool isprio = c == 'p';
      if (!isprio) inheader = false;
      uint64_t at = i++;
      uint64_t limitvalue = isprio ? UINT32_MAX : 255;
      uint64_t exact = 0;  // the run's value, up to the first digit past the limit
      bool isover = false;
      uint32_t kept = 0;  // its value modulo 2^32
      while (i < limit && Isdigit(text[i])) {
        uint32_t d = static_cast<uint32_t>(text[i] - '0');
        kept = kept * 10u + d;
        if (!isover) {
          exact = exact * 10 + d;
          isover = exact > limitvalue;
        }
        ++i;
      }
      if (i == limit) break;  // the run did not end
      if (isover) faults.push_back({at, isprio, isprio ? kept : (kept & 255u)});
      if (isprio) res.Hasprio = true;
    } else if (c == ')') {
      res.Isclosed = true;
      res.Closeofs = i;
      return res;
    } else {
      ++i;
    }
  }
  return res;
}

Disabledscan Scandisabled(const uint8_t* text, uint64_t start, uint64_t limit) {
  Disabledscan res = {false, limit, 0, 0, false, 0};
  bool inquote = false;
  uint64_t quoteofs = 0;            // the '"' that opened the stretch we are in
  bool haslinebreakstring = false;  // a quoted stretch so far held a line end
  uint64_t linebreakofs = 0;
  for (uint64_t i = start + 1; i < limit; ++i) {
    uint8_t c = text[i];
    if (inquote) {
      if (c == '"') {
        inquote = false;
      } else if ((c == '\n' || c == '\r') && !haslinebreakstring) {
        haslinebreakstring = true;
        linebreakofs = quoteofs;
      }
    } else if (c == '"') {
      inquote = true;
      quoteofs = i;
    } else if (c == ')') {
      res.Isclosed = true;
      res.Closeofs = i;
      return res;
    } else if (c == '(') {
      ++res.Opencnt;
    } else if (c == '=' && i + 1 < limit && text[i + 1] == '>') {
      ++res.Arrowcnt;
    }
  }
  res.Isinstring = inquote;
  res.Stringofs = haslinebreakstring ? linebreakofs : quoteofs;
  return res;
}

Commentscan Scanlinecomment(const uint8_t* text, uint64_t start, uint64_t limit) {
  Commentscan res = {false, 0, true, limit};
  bool pastcr = false;
  bool atlinestart = false;  // only blanks since the last lone CR
  for (uint64_t i = start + 2; i < limit; ++i) {
    uint8_t c = text[i];
    if (c == '\n') {
      res.Isatend = false;
      res.Endofs = i;
      return res;
    }
    if (c == '\r' && (i + 1 == limit || text[i + 1] != '\n')) {
      if (!pastcr) res.Crofs = i;
      pastcr = true;
      atlinestart = true;
    } else if (atlinestart && !Isblank(c)) {
      atlinestart = false;
      if (c != '-') res.Isswallowing = true;
    }
  }
  return res;
}

}  // namespace lint
