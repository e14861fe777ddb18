#include "cases/caserun.h"

#include <algorithm>
#include <vector>

#include "rules/rulelist.h"
#include "rules/ruleparser.h"
#include "trace/loopguard.h"
#include "trace/runlength.h"
#include "trace/wordcopy.h"
#include "trace/wordhash.h"
#include "word/interpreter.h"
#include "word/stepreport.h"
#include "word/wordstore.h"

namespace cases {

namespace {

bool Isbegun = false;              // the steps were begun on the rule list
uint64_t Growth = trace::Nobound;  // the most a step of the rule list adds

// A word store with more nodes than this is given back before the next
// case; a smaller one is kept, its nodes reused through the free-node
// list, which spares a small case the system calls of a fresh store.
constexpr uint64_t Keptnodes = uint64_t{1} << 20;

// The word's bytes from position from up to to (exclusive), which it has.
void Copywordpart(std::string& out, uint64_t from, uint64_t to) {
  out.resize(to - from);
  word::Chlstref p = word::Fstchlstelmptr;
  for (uint64_t i = 0; i < from && p != 0; ++i) p = word::Nodebase[p].Nextptr;
  for (uint64_t i = from; i < to && p != 0; ++i) {
    out[i - from] = static_cast<char>(word::Nodebase[p].Ch);
    p = word::Nodebase[p].Nextptr;
  }
}

// The word left by the run, whole or around position mark; not copied
// when it is the word expected, which the result then says.
void Keepword(Caseresult& r, uint64_t mark, bool isexpected) {
  uint64_t from = 0, to = r.Length;
  if (r.Length > Wholewordbytes) {
    from = mark > Partbytes ? mark - Partbytes : 0;
    to = r.Length - mark > Partbytes ? mark + Partbytes : r.Length;
  }
  r.Partfrom = from;
  r.Isexpected = isexpected;
  if (!isexpected) Copywordpart(r.Wordpart, from, to);
}

// The word is that after step Steps, and that after step Loopfrom: the
// steps between are made again, a step at a time, for the rules they
// apply. They leave the word as it was.
void Findcyclerules(Caseresult& r) {
  uint64_t rulecnt = 0;
  for (const rules::Rule* p = rules::Fstruleptr; p != nullptr; p = p->Nextptr) ++rulecnt;
  std::vector<bool> isapplied(rulecnt, false);
  for (uint64_t i = r.Loopfrom; i < r.Steps; ++i) {
    bool ended = false;
    word::Makesteps(1, ended);
    word::Stepreport s;
    if (word::Laststep(s) && s.Ruleid < rulecnt) isapplied[s.Ruleid] = true;
  }
  std::vector<uint64_t> offsets;
  uint64_t id = 0;
  for (const rules::Rule* p = rules::Fstruleptr; p != nullptr; p = p->Nextptr, ++id) {
    if (isapplied[id]) offsets.push_back(p->Textofs);
  }
  r.Cyclerulecnt = offsets.size();
  if (rules::Ruletext == nullptr) return;
  std::sort(offsets.begin(), offsets.end());
  if (offsets.size() > Mostcycleplaces) offsets.resize(Mostcycleplaces);
  r.Cycleplaces.resize(offsets.size());
  rules::Findplaces(rules::Ruletext, rules::Ruletextsize, offsets.data(), offsets.size(),
                    r.Cycleplaces.data());
}

}  // namespace

Caseresult Notrunresult() {
  return Caseresult{Outcomekind::Notrun, false, 0, 0, 0, 0, false, 0, 0, false, {}, 0, {}, 0, {}};
}

std::string_view Wordpartof(const rules::Case& c, const Caseresult& r) {
  if (!r.Isexpected) return r.Wordpart;
  // The part Keepword would have copied: around the end of the word (its
  // first difference), or from the start for a loop.
  const std::string_view word = c.Expected;
  if (r.Length > Wholewordbytes && r.Kind == Outcomekind::Loop) return word.substr(0, Partbytes);
  return word.substr(r.Partfrom);
}

void Resetcore() {
  trace::Endloopguard();
  word::Endsteps();
  word::Resetwordstore();
  Isbegun = false;
  Growth = trace::Nobound;
}

trace::Guardoutcome Runcase(const uint8_t* w, uint64_t n, uint64_t steplimit, uint64_t lengthlimit,
                            trace::Forwardsteps forward) {
  if (word::Usednodecnt() > Keptnodes) Resetcore();
  trace::Replaceword(w, n);
  // What the steps built for the rule list (the automaton) serves every
  // case of the list.
  if (Isbegun) {
    word::Restartsteps();
  } else {
    word::Beginsteps();
    Isbegun = true;
  }
  if (Growth == trace::Nobound) Growth = trace::Mostgrowth();
  return trace::Runguarded({steplimit, lengthlimit, forward, w, n, Growth});
}

void Copyfinalword(driver::Growarray<uint8_t>& out, uint64_t len) { trace::Copyword(out, len); }

bool Isfinalword(const uint8_t* e, uint64_t n, uint64_t& diff) {
  diff = 0;
  word::Chlstref p = word::Fstchlstelmptr;
  while (p != 0 && diff < n && word::Nodebase[p].Ch == e[diff]) {
    p = word::Nodebase[p].Nextptr;
    ++diff;
  }
  return p == 0 && diff == n;
}

Caseresult Checkcase(const rules::Case& c, uint64_t steplimit, uint64_t lengthlimit,
                     trace::Forwardsteps forward) {
  if (c.Haslimit) steplimit = c.Limit;
  const trace::Guardoutcome o = Runcase(reinterpret_cast<const uint8_t*>(c.Word.data()),
                                        c.Word.size(), steplimit, lengthlimit, forward);
  Caseresult r = Notrunresult();
  r.Steps = o.Steps;
  r.Length = o.Length;
  switch (o.End) {
    case trace::Guardend::Ended: r.Kind = Outcomekind::Ended; break;
    case trace::Guardend::Limit:
      r.Kind = Outcomekind::Limit;
      r.Limit = steplimit;
      break;
    case trace::Guardend::Toolong:
      r.Kind = Outcomekind::Length;
      r.Limit = lengthlimit;
      break;
    case trace::Guardend::Loop:
      r.Kind = Outcomekind::Loop;
      r.Loopfrom = o.Loopfrom;
      break;
  }
  bool issame = false;
  switch (c.Kind) {
    case rules::Expectkind::Word:
      r.Isdiffed = true;
      issame = Isfinalword(reinterpret_cast<const uint8_t*>(c.Expected.data()), c.Expected.size(),
                           r.Diffpos);
      r.Ispass = issame && r.Kind == Outcomekind::Ended;
      break;
    case rules::Expectkind::Limit: r.Ispass = r.Kind == Outcomekind::Limit; break;
    case rules::Expectkind::Never: r.Ispass = r.Kind != Outcomekind::Ended; break;
  }
  // A loop shows the word that comes again from its start; the others
  // where it differs from the word expected.
  if (r.Kind == Outcomekind::Loop) Findcyclerules(r);
  Keepword(r, r.Isdiffed && r.Kind != Outcomekind::Loop ? r.Diffpos : 0, issame);
  return r;
}

}  // namespace cases
