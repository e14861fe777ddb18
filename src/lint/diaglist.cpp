#include "lint/diaglist.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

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

namespace {

// What the warning about a dead rule says before and after the place of the
// rule that covers it, by Message; taken from a table, the texts are copied
// by the library's copy, which is quicker for them than what the compiler
// makes of a constant.
struct Deadtext {
  std::string_view Before, After;
};
constexpr Deadtext Deadtexts[] = {
    {"rule can never apply: the rule at ", ", tried before it, has an empty left side"},
    {"rule can never apply: the rule at ", ", tried before it, has the same left side"},
    {"rule can never apply: the left side of the rule at ",
     ", tried before it, occurs in its left side"},
};

}  // namespace

void Appenddiagnostictext(std::string& out, const Diagnostic& d) {
  if (d.Kind == Message::Text) {
    out += Diagtexts[d.Textindex];
    return;
  }
  const Deadtext& t = Deadtexts[static_cast<int>(d.Kind) - static_cast<int>(Message::Deadbyempty)];
  char place[rules::Placebytes];
  const size_t n = rules::Formatplace(d.Cover, place);
  out.append(t.Before.data(), t.Before.size());
  out.append(place, n);
  out.append(t.After.data(), t.After.size());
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
  constexpr size_t Mostruns = 64;
  std::vector<size_t> runs{0};  // where each sorted run begins
  for (size_t i = 1; i < Diaglist.size() && runs.size() <= Mostruns; ++i) {
    if (Diaglist[i].Ofs < Diaglist[i - 1].Ofs) runs.push_back(i);
  }
  if (runs.size() > Mostruns) {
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
