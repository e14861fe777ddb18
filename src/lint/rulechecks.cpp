#include "lint/rulechecks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "lint/diaglist.h"
#include "lint/leftindex.h"
#include "lint/textplace.h"
#include "lint/textscan.h"
#include "rules/rulelist.h"
#include "rules/ruleparser.h"
#include "rules/textplace.h"

namespace lint {

namespace {

// How a rule got its priority, for the text of a clash. firstofs is the
// "(" of the first rule of the file.
std::string Priosource(const rules::Rule* r, uint64_t firstofs) {
  std::vector<Digitfault> ignored;
  Rulescan s = Scanrule(rules::Ruletext, r->Textofs, rules::Ruletextsize, ignored);
  if (s.Hasprio) return "given by its header";
  if (r->Textofs == firstofs) return "by default, as the first rule";
  return "by default: one more than the rule before it";
}

void Checklowestrule(const std::vector<const rules::Rule*>& order) {
  const rules::Rule* first = order.front();
  if (first->Leftlen == 0 && !first->Isterm) {
    Adddiagnostic(first->Textofs, Severity::Error,
                  "the first rule to be tried has an empty left side and does not "
                  "terminate: it applies in every step, and the run never ends");
  }
}

// Neighbours of equal priority: each rule is named with the one before it.
void Checkpriorities(const std::vector<const rules::Rule*>& order, uint64_t firstofs) {
  for (size_t k = 1; k < order.size(); ++k) {
    const rules::Rule* r = order[k];
    const rules::Rule* before = order[k - 1];
    if (r->Prio != before->Prio) continue;
    Adddiagnostic(r->Textofs, Severity::Error,
                  "more than one rule owns priority " + std::to_string(r->Prio) + ": this rule (" +
                      Priosource(r, firstofs) + ") and the rule at " + Placetext(before->Textofs) +
                      " (" + Priosource(before, firstofs) + ")");
  }
}

// A large rule set may have a dead rule a line: the places of the rules
// come from one pass over the text, and a warning keeps only the place of
// the rule that covers it.
// Gives which rules, in the order tried, can never apply.
std::vector<bool> Checkdeadrules(const std::vector<const rules::Rule*>& order) {
  std::vector<Side> sides;
  sides.reserve(order.size());
  for (const rules::Rule* r : order) sides.push_back({r->Leftptr, r->Leftlen});
  std::vector<uint32_t> cover = Findcoveringrules(sides);
  std::vector<bool> isdead(order.size());
  for (size_t j = 0; j < order.size(); ++j) isdead[j] = cover[j] != Norule;
  if (std::all_of(cover.begin(), cover.end(), [](uint32_t c) { return c == Norule; })) {
    return isdead;
  }
  std::vector<uint64_t> offsets(order.size());
  for (size_t j = 0; j < order.size(); ++j) offsets[j] = order[j]->Textofs;
  std::vector<rules::Textplace> places(order.size());
  rules::Findplaces(rules::Ruletext, rules::Ruletextsize, offsets.data(), offsets.size(),
                    places.data());
  Diaglist.reserve(Diaglist.size() + std::count_if(cover.begin(), cover.end(),
                                                   [](uint32_t c) { return c != Norule; }));
  // What a warning reads of the rule that covers it lies far back: it is
  // fetched a few warnings ahead.
  constexpr size_t Ahead = 16;
  for (size_t j = 0; j < order.size(); ++j) {
    if (j + Ahead < order.size() && cover[j + Ahead] != Norule) {
      __builtin_prefetch(&sides[cover[j + Ahead]]);
      __builtin_prefetch(&places[cover[j + Ahead]]);
    }
    if (cover[j] == Norule) continue;
    const uint32_t coverlen = sides[cover[j]].Len;
    const Message kind = coverlen == 0              ? Message::Deadbyempty
                         : coverlen == sides[j].Len ? Message::Deadbysame
                                                    : Message::Deadbyinside;
    Adddeadrule(offsets[j], kind, places[cover[j]]);
  }
  return isdead;
}

// "1st", "2nd", "3rd", "4th", ..., "11th", ..., "21st".
std::string Ordinal(uint64_t n) {
  const uint64_t tens = n % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

// The first rule to be tried with an empty left side applies to every word
// that the rules before it leave alone. When neither it nor any of those
// terminates, some rule applies in every step and none ends the run. When
// it is the first rule of all and the checks are on, the error about the
// first rule says as much already, and this warning is not given.
void Checkendlessrun(const std::vector<const rules::Rule*>& order) {
  size_t k = 0;
  while (k < order.size() && order[k]->Leftlen != 0) {
    if (order[k]->Isterm) return;
    ++k;
  }
  if (k == order.size() || order[k]->Isterm) return;
  if (k == 0 && driver::Settings.Ischeck) return;
  std::string why = "the run can never end: this rule, tried " + Ordinal(k + 1) +
                    ", has an empty left side, so it applies to every word";
  if (k == 0) {
    why += ", and it does not terminate";
  } else if (k == 1) {
    why += " that the rule tried before it leaves, and neither of the two terminates";
  } else {
    why += " that the " + std::to_string(k) +
           " rules tried before it leave, and neither it nor any of them terminates";
  }
  Adddiagnostic(order[k]->Textofs, Severity::Warning, std::move(why));
}

// A rule whose two sides are equal leaves the word as it was: the same
// rule is then the first to apply again, in every step, unless it ends the
// run. One that can never apply is warned of as such.
void Checkstillrules(const std::vector<const rules::Rule*>& order,
                     const std::vector<bool>& isdead) {
  for (size_t j = 0; j < order.size(); ++j) {
    const rules::Rule* r = order[j];
    if (isdead[j] || r->Isterm || r->Leftlen != r->Rightlen) continue;
    if (r->Leftlen > 0 && std::memcmp(r->Leftptr, r->Rightptr, r->Leftlen) != 0) continue;
    Adddiagnostic(r->Textofs, Severity::Warning,
                  "the two sides of this rule are equal and it does not terminate: once it "
                  "applies, it leaves the word as it was and applies again in every step, and "
                  "the run never ends (a terminating rule, with `$`, would end it there)");
  }
}

}  // namespace

void Checkfinallist(bool iswarnings) {
  std::vector<const rules::Rule*> order;
  uint64_t firstofs = UINT64_MAX;
  for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) {
    order.push_back(r);
    if (r->Textofs < firstofs) firstofs = r->Textofs;
  }
  if (order.empty()) return;
  if (driver::Settings.Ischeck) {
    Checklowestrule(order);
    Checkpriorities(order, firstofs);
  }
  if (!iswarnings) return;
  const std::vector<bool> isdead = Checkdeadrules(order);
  Checkendlessrun(order);
  Checkstillrules(order, isdead);
}

}  // namespace lint
