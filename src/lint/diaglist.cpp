#include "lint/diaglist.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/requires.h"

namespace lint {

std::vector<Diagnostic> Diaglist;
std::vector<std::string> Diagtexts;

void Adddiagnostic(uint64_t ofs, Severity level, std::string text) {
  Diaglist.push_back({ofs, level, Message::Text, static_cast<uint32_t>(Diagtexts.size()), {}});
  Diagtexts.push_back(std::move(text));
}

void Adddeadrule(uint64_t ofs, Message kind, rules::Textplace cover) {
  Requires(kind != Message::Text);
  Diaglist.push_back({ofs, Severity::Warning, kind, 0, cover});
}

void Appenddiagnostictext(std::string& out, const Diagnostic& d) {
  if (d.Kind == Message::Text) {
    out += Diagtexts[d.Textindex];
    return;
  }
  out += d.Kind == Message::Deadbyinside ? "rule can never apply: the left side of the rule at "
                                         : "rule can never apply: the rule at ";
  char digits[20];
  out.append(digits, driver::Formatdecimal(d.Cover.Line, digits));
  out += ':';
  out.append(digits, driver::Formatdecimal(d.Cover.Column, digits));
  out += d.Kind == Message::Deadbyempty  ? ", tried before it, has an empty left side"
         : d.Kind == Message::Deadbysame ? ", tried before it, has the same left side"
                                         : ", tried before it, occurs in its left side";
}

std::string Diagnostictext(const Diagnostic& d) {
  std::string s;
  Appenddiagnostictext(s, d);
  return s;
}

void Cleardiagnostics() {
  Diaglist.clear();
  Diagtexts.clear();
}

// The checks each find their diagnostics in the order of the text or in the
// order the rules are tried, which is mostly the same: the list is a few
// sorted runs, merged here two by two, so that a million warnings in order
// cost no sort. A list of many short runs is sorted instead.
void Sortdiagnostics() {
  const auto byofs = [](const Diagnostic& a, const Diagnostic& b) { return a.Ofs < b.Ofs; };
  const auto begin = Diaglist.begin();
  std::vector<size_t> runs{0};  // where each sorted run begins
  for (size_t i = 1; i < Diaglist.size(); ++i) {
    if (Diaglist[i].Ofs < Diaglist[i - 1].Ofs) runs.push_back(i);
  }
  if (runs.size() > 64) {
    std::stable_sort(begin, Diaglist.end(), byofs);
    return;
  }
  runs.push_back(Diaglist.size());
  while (runs.size() > 2) {
    std::vector<size_t> merged;
    size_t k = 0;
    for (; k + 2 < runs.size(); k += 2) {
      std::inplace_merge(begin + runs[k], begin + runs[k + 1], begin + runs[k + 2], byofs);
      merged.push_back(runs[k]);
    }
    for (; k < runs.size(); ++k) merged.push_back(runs[k]);
    runs.swap(merged);
  }
}

bool Haserror() {
  for (const Diagnostic& d : Diaglist) {
    if (d.Level == Severity::Error) return true;
  }
  return false;
}

}  // namespace lint
