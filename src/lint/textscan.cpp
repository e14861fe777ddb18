#include "lint/textscan.h"

namespace lint {

namespace {

bool Isdigit(uint8_t c) { return c >= '0' && c <= '9'; }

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
      uint32_t kept = 0;   // its value modulo 2^32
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
  Disabledscan res = {false, limit, 0, 0};
  bool inquote = false;
  for (uint64_t i = start + 1; i < limit; ++i) {
    uint8_t c = text[i];
    if (inquote) {
      if (c == '"') inquote = false;
    } else if (c == '"') {
      inquote = true;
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
  return res;
}

}  // namespace lint
