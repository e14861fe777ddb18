#include "lint/diaglist.h"

#include <algorithm>
#include <utility>

namespace lint {

std::vector<Diagnostic> Diaglist;

void Adddiagnostic(uint64_t ofs, Severity level, std::string text) {
  Diaglist.push_back({ofs, level, std::move(text)});
}

void Cleardiagnostics() { Diaglist.clear(); }

void Sortdiagnostics() {
  std::stable_sort(Diaglist.begin(), Diaglist.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.Ofs < b.Ofs; });
}

bool Haserror() {
  for (const Diagnostic& d : Diaglist) {
    if (d.Level == Severity::Error) return true;
  }
  return false;
}

}  // namespace lint
