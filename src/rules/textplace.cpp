/*
 * Turns byte offsets into line and column numbers by walking the text forward and noting where the
 * current line began. The walk's position, line and line start are carried from one offset to the
 * next, so many offsets cost a single pass, provided they are visited in ascending order.
 */
#include "rules/textplace.h"

#include <algorithm>

#include "driver/diagnostics.h"
#include "driver/heap.h"

namespace rules {

namespace {

// Line and line start after the bytes [pos, to), starting from a place
// whose line begins at linestart.
void Walklines(const uint8_t* text, uint64_t size, uint64_t& pos, uint64_t to, uint64_t& line,
               uint64_t& linestart) {
  // An offset at or before pos leaves the state as it is, so repeated offsets get the same place.
  // The walk cannot go back.
  for (; pos < to; ++pos) {
    if (Endsline(text, size, pos)) {
      ++line;
      linestart = pos + 1;
    }
  }
}

bool Isascending(const uint64_t* offsets, uint64_t cnt) {
  for (uint64_t i = 1; i < cnt; ++i) {
    if (offsets[i] < offsets[i - 1]) return false;
  }
  return true;
}

}  // namespace

Textplace Placeat(const uint8_t* text, uint64_t size, uint64_t ofs) {
  uint64_t pos = 0, line = 1, linestart = 0;
  Walklines(text, size, pos, ofs < size ? ofs : size, line, linestart);
  // In "a", CR, LF, "b", offset 3 follows the line end at 2, so linestart is 3 and the place is
  // 2:1.
  return {line, ofs - linestart + 1};
}

void Findplaces(const uint8_t* text, uint64_t size, const uint64_t* offsets, uint64_t cnt,
                Textplace* places) {
  if (cnt == 0) return;
  // Offsets in ascending order are placed as they come; others through
  // their numbers sorted by offset.
  uint64_t* order = nullptr;
  if (!Isascending(offsets, cnt)) {
    if (cnt > SIZE_MAX / sizeof(uint64_t)) driver::Reportoutofheap(cnt * sizeof(uint64_t));
    order = static_cast<uint64_t*>(
        driver::Getbulkmemory(static_cast<size_t>(cnt * sizeof(uint64_t))));
    for (uint64_t i = 0; i < cnt; ++i) order[i] = i;
    std::stable_sort(order, order + cnt,
                     [offsets](uint64_t a, uint64_t b) { return offsets[a] < offsets[b]; });
  }
  uint64_t pos = 0, line = 1, linestart = 0;
  for (uint64_t k = 0; k < cnt; ++k) {
    const uint64_t i = order != nullptr ? order[k] : k;
    const uint64_t ofs = offsets[i];
    Walklines(text, size, pos, ofs < size ? ofs : size, line, linestart);
    // The result goes to the caller's index i, not to the sorted position k.
    places[i] = {line, ofs - linestart + 1};
  }
  driver::Freeheapmemory(order);
}

size_t Formatplace(const Textplace& p, char* buf) {
  size_t n = driver::Formatdecimal(p.Line, buf);
  buf[n++] = ':';
  return n + driver::Formatdecimal(p.Column, buf + n);
}

std::string Placetext(const Textplace& p) {
  // Two numbers of at most 20 digits and the colon fill the 41 bytes at most.
  char buf[Placebytes];
  return std::string(buf, Formatplace(p, buf));
}

void Findlinestarts(const uint8_t* text, uint64_t size, std::vector<uint64_t>& starts) {
  // Even an empty text has a line at 0; a text that ends in a line end gets a last start equal to
  // size.
  starts.assign(1, 0);
  for (uint64_t i = 0; i < size; ++i) {
    if (Endsline(text, size, i)) starts.push_back(i + 1);
  }
}

}  // namespace rules
