#include "word/interpreter.h"

#include "driver/requires.h"
#include "rules/rulelist.h"
#include "word/rewrite.h"
#include "word/searchsettings.h"
#include "word/steploop.h"
#include "word/word_testing.h"

// The steps themselves are made by the step loop (steploop.cpp); what a
// step does to the word is in rewrite.cpp. The direct scan of
// matchsearch.cpp finds the same steps one rule at a time; the tests hold
// the step loop to it.
//
// The step loop first builds an automaton over all left sides, which for
// many long ones costs far more than a few steps of the direct scan on a
// short word. So where building it would cost much and a step of the
// direct scan little, the run begins with the direct scan, and builds the
// automaton only once the direct scan has done as much work as that would
// have cost: the run never costs more than about twice what the better of
// the two would have.
namespace word {

namespace {

// Costs in units of about a nanosecond, as the direct scan counts its
// work: building the automaton per byte of left side and per rule.
constexpr uint64_t Buildperbyte = 64;
constexpr uint64_t Buildperrule = 64;
// The automaton is built at once when that costs less than
// Stepsearch.Cheapbuild (a millisecond or so), or when a step of
// the direct scan would take an eighth of it or more.
constexpr uint64_t Stepsperbuild = 8;
// What a step of the direct scan costs beyond its search: keeping its copy
// of the word in step with the rewrite, per step and per byte of the sides.
constexpr uint64_t Followwork = 64;
constexpr uint64_t Followperbyte = 2;

bool Isbegun = false;                           // Beginsteps was called, Endsteps not since
bool Isscanning = false;                        // the direct scan makes the steps for now
uint64_t Scanbudget = 0;                        // work it may still do
Stepreport Lastscan = {nullptr, 0, 0, {0, 0}};  // its last step
bool Islastscan = false;                        // the last step was made by it

// Steps of the direct scan, as Makesteps; stops early, with gaveup set,
// once the budget is spent.
uint64_t Scansteps(uint64_t maxsteps, bool& ended, bool& gaveup) {
  uint64_t made = 0;
  do {
    Matchpos m;
    const rules::Rule* r = Findstepwithin(m, Scanbudget, gaveup);
    if (gaveup) break;
    if (r == nullptr) {
      ended = true;
      break;
    }
    if (maxsteps == 0) break;
    uint32_t id;
    uint64_t pos;
    Lastanswer(id, pos);
    Rewriteoccurrence(r, m);
    Followrewrite();
    const uint64_t work = Followwork + Followperbyte * (uint64_t{r->Leftlen} + r->Rightlen);
    Scanbudget = work < Scanbudget ? Scanbudget - work : 0;
    Lastscan = {r, id, pos, m};
    ++made;
    if (r->Isterm) {
      ended = true;
      break;
    }
  } while (made < maxsteps);
  return made;
}

}  // namespace

void Beginsteps() {
  uint64_t build = 0, rulecnt = 0;
  for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) {
    build += uint64_t{r->Leftlen} * Buildperbyte + Buildperrule;
    ++rulecnt;
  }
  // A step of the direct scan reads the word once for each rule, at most.
  const uint64_t most = build / Stepsperbuild / (rulecnt + 1);
  uint64_t len = 0;
  for (Chlstref p = Fstchlstelmptr; p != 0 && len <= most; p = Nodebase[p].Nextptr) ++len;
  Isbegun = true;
  Isscanning = build >= Stepsearch.Cheapbuild && len <= most;
  Islastscan = false;
  if (Isscanning) {
    Scanbudget = build;
  } else {
    Beginsteploop();
  }
}

void Restartsteps() {
  Requires(Isbegun);
  // The direct scan builds nothing for the rules, and chooses again for
  // the new word; the step loop keeps its automaton.
  if (Isscanning) {
    Endsteps();
    Beginsteps();
    return;
  }
  Islastscan = false;
  Restartsteploop();
}

uint64_t Makesteps(uint64_t maxsteps, bool& ended) {
  Requires(Isbegun);
  ended = false;
  Islastscan = false;
  uint64_t made = 0;
  if (Isscanning) {
    bool gaveup = false;
    made = Scansteps(maxsteps, ended, gaveup);
    Islastscan = made > 0;
    if (!gaveup) return made;
    Isscanning = false;
    Beginsteploop();  // on the word as the direct scan left it
  }
  const uint64_t more = Runsteploop(maxsteps - made, ended);
  if (more > 0) Islastscan = false;
  return made + more;
}

bool Anyruleapplies() {
  bool ended = false;
  Makesteps(0, ended);
  return !ended;
}

bool Laststep(Stepreport& r) {
  if (Islastscan) {
    r = Lastscan;
    return true;
  }
  return Steploopreport(r);
}

void Endsteps() {
  Endsteploop();
  Isbegun = false;
  Isscanning = false;
  Islastscan = false;
  Scanbudget = 0;
}

bool Isplainscanning() { return Isscanning; }

void Interpret() {
  Beginsteps();
  bool ended = false;
  Makesteps(~uint64_t{0}, ended);
}

}  // namespace word
