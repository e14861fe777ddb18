#include "lint/diaglist.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace lint {

std::vector<Diagnostic> Diaglist;

void Adddiagnostic(uint64_t ofs, Severity level, std::string text) {
  Diaglist.push_back({ofs, level, std::move(text)});
}

void Cleardiagnostics() { Diaglist.clear(); }

// Sorts pairs of an offset and the diagnostic's index, which keep the
// order found among equal offsets and are cheap to move, then moves each
// diagnostic once: a file can have millions of them.
void Sortdiagnostics() {
  const size_t n = Diaglist.size();
  bool issorted = true;
  for (size_t i = 1; i < n && issorted; ++i) issorted = Diaglist[i - 1].Ofs <= Diaglist[i].Ofs;
  if (issorted) return;
  std::vector<std::pair<uint64_t, size_t>> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = {Diaglist[i].Ofs, i};
  std::sort(keys.begin(), keys.end());
  std::vector<Diagnostic> sorted;
  sorted.reserve(n);
  for (const auto& k : keys) sorted.push_back(std::move(Diaglist[k.second]));
  Diaglist.swap(sorted);
}

bool Haserror() {
  for (const Diagnostic& d : Diaglist) {
    if (d.Level == Severity::Error) return true;
  }
  return false;
}

}  // namespace lint
