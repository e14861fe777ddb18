/*
 * Turns the record that Parsewatched left in Parsed into warnings, so it must run after the parse
 * and while the same text is loaded. The parser's stop decides how far the text may be read back:
 * the starts it noted are scanned again up to that limit, and what the scans find goes to
 * Adddiagnostic. Warnings are added check by check, not in the order of the text.
 */
#include "lint/textwarnings.h"

#include <algorithm>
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

// A "--" comment in a file whose lines end with a lone CR runs on to the
// next LF and takes in the rules on the lines after it.
void Checklinecomments(uint64_t limit) {
  std::vector<uint64_t> starts = Parsed.Linecommentstarts;  // a side's comments come twice
  // Sorted first because std::unique drops only neighbouring duplicates; working on a copy leaves
  // Parsed as the parser recorded it.
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  for (uint64_t start : starts) {
    Commentscan c = Scanlinecomment(rules::Ruletext, start, limit);
    if (!c.Isswallowing) continue;
    std::string end = c.Isatend ? std::string("to the end of the text")
                                : "to the LF at " + Placetext(c.Endofs);
    Adddiagnostic(start, Severity::Warning,
                  "comment runs on past the lone CR at " + Placetext(c.Crofs) + " " + end +
                      ": the rules there are part of the comment (a `--` comment ends "
                      "only at a LF)");
  }
}

// The end of the text: a rule or a block comment still open.
void Checkend() {
  using rules::Parsestate;
  const rules::Parsestop& stop = Parsed.Stop;
  if (stop.Iserror) return;
  // A comment state does not tell whether a rule is open around it, so the state behind the
  // comment is asked instead. A text that ends in a block comment inside a rule thus gets both
  // warnings, one that ends in a block comment between rules only the first.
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
    if (d.Isinstring) {
      Adddiagnostic(d.Stringofs, Severity::Warning,
                    "string in a disabled rule not closed: from this `\"` on the quotes pair "
                    "up wrongly and the disabled rule takes in the rest of the text, the "
                    "rules there included");
      // An open string gets this one warning, without the one about spanning rules below.
      continue;
    }
    // One "=>" is the disabled rule's own. With `["a"=>"b"] ("c"=>"d")` the scan runs on to the
    // ")" and counts two arrows and one "(", and either count is enough to warn.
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
    // Scanrule appends to the shared list, so cutting it back to its former size drops just this
    // rule's faults.
    if (!s.Isclosed) faults.resize(had);  // a rule the parser did not finish
  }
  for (const Digitfault& f : faults) {
    std::string v = std::to_string(f.Value);
    // For example, `#300` is reported as 44, which is 300 - 256.
    Adddiagnostic(f.Ofs, Severity::Warning,
                  f.Isprio ? "priority does not fit in 32 bits: it is taken modulo 2^32, as " + v
                           : "character code above 255: it is taken modulo 256, as " + v);
  }
}

}  // namespace

void Checktextwarnings() {
  const rules::Parsestop& stop = Parsed.Stop;
  // After an error the byte just before Position is left out too: with Position 10 the scans read
  // offsets 0 to 8. Scanrule requires bytes that the parser accepted.
  uint64_t limit = stop.Iserror ? stop.Position - 1 : stop.Position;
  Checkend();
  Checklinecomments(limit);
  Checkdisabledrules(limit);
  Checkdigitruns(limit);
}

}  // namespace lint
