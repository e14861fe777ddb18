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

void Buildlineindex() {
  const uint8_t* text = rules::Ruletext;
  uint64_t size = rules::Ruletextsize;
  if (Isindexed && Indexedptr == text && Indexedsize == size) return;
  rules::Findlinestarts(text, size, Linestarts);
  Indexedptr = text;
  Indexedsize = size;
  Isindexed = true;
}

// Index of the line that holds ofs.
size_t Lineindex(uint64_t ofs) {
  Buildlineindex();
  auto it = std::upper_bound(Linestarts.begin(), Linestarts.end(), ofs);
  return static_cast<size_t>(it - Linestarts.begin()) - 1;
}

}  // namespace

rules::Textplace Placeof(uint64_t ofs) {
  Buildlineindex();
  return rules::Placeamong(Linestarts, ofs);
}

std::string Placetext(uint64_t ofs) {
  rules::Textplace p = Placeof(ofs);
  return std::to_string(p.Line) + ":" + std::to_string(p.Column);
}

void Lineof(uint64_t ofs, uint64_t& first, uint64_t& end) {
  size_t i = Lineindex(ofs);
  first = Linestarts[i];
  end = first;
  const uint8_t* text = rules::Ruletext;
  uint64_t size = rules::Ruletextsize;
  while (end < size && text[end] != '\n' && text[end] != '\r') ++end;
}

void Forgetlines() {
  Linestarts.clear();
  Linestarts.shrink_to_fit();
  Isindexed = false;
  Indexedptr = nullptr;
  Indexedsize = 0;
}

}  // namespace lint
