#include "lint/textwarnings.h"

#include <string>
#include <vector>

#include "lint/diaglist.h"
#include "lint/parsewatch.h"
#include "lint/textplace.h"
#include "lint/textscan.h"
#include "rules/ruleparser.h"

namespace lint {

namespace {

bool Iscommentstate(rules::Parsestate s) {
  using rules::Parsestate;
  return s == Parsestate::Commentstart || s == Parsestate::Linecomment ||
         s == Parsestate::Blockcomment || s == Parsestate::Blockslash;
}

// The end of the text: a rule or a block comment still open.
void Checkend() {
  using rules::Parsestate;
  const rules::Parsestop& stop = Parsed.Stop;
  if (stop.Iserror) return;
  Parsestate s = Iscommentstate(stop.State) ? stop.Backstate : stop.State;
  if (stop.State == Parsestate::Blockcomment || stop.State == Parsestate::Blockslash) {
    Adddiagnostic(Parsed.Lastcommentstart, Severity::Warning,
                  "block comment not closed: it runs to the end of the text "
                  "(a block comment ends with `/-`)");
  }
  if (Isrulestate(s) && !Parsed.Rulestarts.empty()) {
    Adddiagnostic(Parsed.Rulestarts.back(), Severity::Warning,
                  "rule not finished: the text ends before its `)`, and the rule "
                  "is left out");
  }
}

void Checkdisabledrules(uint64_t limit) {
  for (uint64_t start : Parsed.Disabledstarts) {
    Disabledscan d = Scandisabled(rules::Ruletext, start, limit);
    if (d.Arrowcnt < 2 && d.Opencnt == 0) continue;
    std::string end = d.Isclosed ? "it ends only at the `)` at " + Placetext(d.Closeofs)
                                 : std::string("it runs to the end of the text");
    Adddiagnostic(start, Severity::Warning,
                  "disabled rule spans more than one rule: " + end +
                      " (a disabled rule ends at its first `)` outside quotes, "
                      "not at `]`)");
  }
}

void Checkdigitruns(uint64_t limit) {
  std::vector<Digitfault> faults;
  for (uint64_t start : Parsed.Rulestarts) {
    size_t had = faults.size();
    Rulescan s = Scanrule(rules::Ruletext, start, limit, faults);
    if (!s.Isclosed) faults.resize(had);  // a rule the parser did not finish
  }
  for (const Digitfault& f : faults) {
    std::string v = std::to_string(f.Value);
    Adddiagnostic(f.Ofs, Severity::Warning,
                  f.Isprio ? "priority does not fit in 32 bits: it is taken modulo 2^32, as " + v
                           : "character code above 255: it is taken modulo 256, as " + v);
  }
}

}  // namespace

void Checktextwarnings() {
  const rules::Parsestop& stop = Parsed.Stop;
  uint64_t limit = stop.Iserror ? stop.Position - 1 : stop.Position;
  Checkend();
  Checkdisabledrules(limit);
  Checkdigitruns(limit);
}

}  // namespace lint
