#include "lint/textplace.h"

#include <algorithm>
#include <vector>

#include "rules/ruleparser.h"

namespace lint {

namespace {

// Offsets at which lines begin, for the text at Indexedptr.
std::vector<uint64_t> Linestarts;
const uint8_t* Indexedptr = nullptr;
uint64_t Indexedsize = 0;
bool Isindexed = false;
// The line of the last lookup. Reports ask in the order of the text, so the
// next line is searched for from there, in steps that double, and a
// million warnings cost no million searches of the whole index.
size_t Lastline = 0;

void Buildlineindex() {
  const uint8_t* text = rules::Ruletext;
  uint64_t size = rules::Ruletextsize;
  if (Isindexed && Indexedptr == text && Indexedsize == size) return;
  rules::Findlinestarts(text, size, Linestarts);
  Indexedptr = text;
  Indexedsize = size;
  Isindexed = true;
  Lastline = 0;
}

// Index of the line that holds ofs.
size_t Lineindex(uint64_t ofs) {
  Buildlineindex();
  const auto begin = Linestarts.begin();
  const size_t cnt = Linestarts.size();
  size_t lo = 0, hi = cnt;
  if (Lastline < cnt && Linestarts[Lastline] <= ofs) {
    lo = Lastline;
    hi = lo + 1;
    for (size_t step = 2; hi < cnt && Linestarts[hi] <= ofs; step *= 2) {
      lo = hi;
      hi = lo + step < cnt ? lo + step : cnt;
    }
  }
  Lastline = static_cast<size_t>(std::upper_bound(begin + lo, begin + hi, ofs) - begin) - 1;
  return Lastline;
}

}  // namespace

rules::Textplace Placeof(uint64_t ofs) {
  const size_t i = Lineindex(ofs);
  return {i + 1, ofs - Linestarts[i] + 1};
}

std::string Placetext(uint64_t ofs) { return rules::Placetext(Placeof(ofs)); }

void Lineof(uint64_t ofs, uint64_t& first, uint64_t& end) {
  size_t i = Lineindex(ofs);
  first = Linestarts[i];
  if (i + 1 == Linestarts.size()) {
    end = rules::Ruletextsize;
    return;
  }
  // The line ends before the LF, CR LF or CR that begins the next.
  const uint8_t* text = rules::Ruletext;
  end = Linestarts[i + 1] - 1;
  if (text[end] == '\n' && end > first && text[end - 1] == '\r') --end;
}

void Forgetlines() {
  Linestarts.clear();
  Linestarts.shrink_to_fit();
  Isindexed = false;
  Lastline = 0;
  Indexedptr = nullptr;
  Indexedsize = 0;
}

}  // namespace lint
