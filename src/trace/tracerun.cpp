#include "trace/tracerun.h"

#include <time.h>

#include "driver/diagnostics.h"
#include "trace/errstream.h"
#include "trace/loopguard.h"
#include "trace/ruletable.h"
#include "trace/runrecord.h"
#include "trace/startword.h"
#include "trace/statsreport.h"
#include "trace/steplines.h"
#include "trace/traceoptions.h"
#include "trace/wordcopy.h"
#include "trace/wordhash.h"
#include "trace/wordindex.h"
#include "word/interpreter.h"
#include "word/wordstore.h"

namespace trace {

Runrecord Runinfo = {0, 0, 0, 0, Endkind::Running, 0, 0, 0, 0};

namespace {

constexpr uint64_t Nolimit = ~uint64_t{0};

bool Isindexed = false;  // the word index is kept up to date

uint64_t Cpunow() {
  struct timespec t;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// Whether some rule applies to the word: after the limit's last step, this
// tells a run that is stopped from one that has ended.
bool Anyruleapplies() {
  bool ended = false;
  word::Makesteps(0, ended);
  return !ended;
}

// The run of tavri: every step in one call.
void Runwhole() {
  const Tracesettingsrecord& t = Tracesettings;
  Runrecord& run = Runinfo;
  word::Beginsteps();
  bool ended = false;
  run.Stepcnt = word::Makesteps(t.Islimit ? t.Limit : Nolimit, ended);
  word::Stepreport r;
  if (ended) {
    const bool isterm = word::Laststep(r) && r.Rule->Isterm;
    run.End = isterm ? Endkind::Terminated : Endkind::Norule;
    run.Endrule = isterm ? r.Ruleid : 0;
  } else {
    run.End = Anyruleapplies() ? Endkind::Limit : Endkind::Norule;
  }
}

// One step, and what it feeds: the counts, the length, the index and the
// trace as asked. Returns false once the run has ended (End set).
bool Watchstep(bool istraced) {
  Runrecord& run = Runinfo;
  bool ended = false;
  if (word::Makesteps(1, ended) == 0) {
    run.End = Endkind::Norule;
    return false;
  }
  word::Stepreport r;
  word::Laststep(r);
  ++run.Stepcnt;
  ++Ruletable[r.Ruleid].Appliedcnt;
  run.Curlen += uint64_t{r.Rule->Rightlen} - r.Rule->Leftlen;
  if (run.Curlen > run.Peaklen) run.Peaklen = run.Curlen;
  if (Isindexed) Repairwordindex(r.Pos, r.Rule);
  if (istraced) Putstepline(run.Stepcnt, r, run.Curlen);
  if (r.Rule->Isterm) {
    run.End = Endkind::Terminated;
    run.Endrule = r.Ruleid;
    return false;
  }
  if (ended) {
    run.End = Endkind::Norule;
    return false;
  }
  return true;
}

// Starts the run again from the start word and makes target steps,
// counting them as a watched run does when the statistics need it; the
// run is then as if it had stopped there.
void Replayrun(uint64_t target) {
  Runrecord& run = Runinfo;
  Putstartword();
  word::Beginsteps();
  Isindexed = false;
  run.Stepcnt = 0;
  run.Curlen = run.Peaklen = run.Startlen;
  for (uint64_t k = 0; k < Ruletable.Cnt; ++k) Ruletable[k].Appliedcnt = 0;
  if (Tracesettings.Isstats) {
    while (run.Stepcnt < target && Watchstep(false)) {
    }
  } else {
    bool ended;
    run.Stepcnt = word::Makesteps(target, ended);
  }
}

// The cycle check of a run that is not traced: the guard makes the steps,
// and may notice a loop only some steps after it began, so with a limit it
// looks on as far as a repeat within the limit can be noticed, and then
// puts the run where it is to stop. The statistics count the steps on a
// run again, a step at a time, up to there.
void Runcycled() {
  const Tracesettingsrecord& t = Tracesettings;
  Runrecord& run = Runinfo;
  Makeruletable();
  Choosehashbase();
  run.Startlen = Walkwordlength();
  run.Curlen = run.Peaklen = run.Startlen;
  Keepstartword(run.Startlen);
  word::Beginsteps();
  const uint64_t bound = t.Islimit ? Cyclecheckbound(t.Limit) : Nolimit;
  uint64_t made = 0, from = 0, to = 0;
  bool ended = false;
  const bool isloop = Runcyclecheck(bound, made, ended, from, to);
  uint64_t target = made;
  if (isloop && (!t.Islimit || to <= t.Limit)) {
    run.End = Endkind::Loop;
    run.Loopfrom = from;
    run.Loopto = to;
  } else if (t.Islimit && (isloop || made > t.Limit)) {
    // The run went past the limit: a rule applied after its last step.
    run.End = Endkind::Limit;
    target = t.Limit;
    Putrunat(target);
  } else {
    word::Stepreport r;
    const bool isterm = word::Laststep(r) && r.Rule->Isterm;
    run.End = isterm ? Endkind::Terminated : Endkind::Norule;
    run.Endrule = isterm ? r.Ruleid : 0;
  }
  Endloopguard();
  run.Stepcnt = target;
  if (t.Isstats) Replayrun(target);
}

void Runwatched() {
  const Tracesettingsrecord& t = Tracesettings;
  Runrecord& run = Runinfo;
  const bool istraced = t.Istrace;
  // A traced run checks for loops exactly, at every step.
  if (t.Isloops && !istraced) {
    Runcycled();
    return;
  }
  Isindexed = t.Isloops || (istraced && t.Width != 0);
  Iswindowindexed = Isindexed;
  Makeruletable();
  if (Isindexed) {
    Choosehashbase();
    Buildwordindex();
    run.Startlen = Indexedlength();
  } else {
    run.Startlen = Walkwordlength();
  }
  if (t.Isloops) Keepstartword(run.Startlen);
  run.Curlen = run.Peaklen = run.Startlen;
  word::Beginsteps();
  if (t.Isloops) Beginexactguard();
  if (istraced) Putstartline(run.Startlen);

  const uint64_t bound = t.Islimit ? t.Limit : Nolimit;
  uint64_t from = 0, to = 0;
  bool isloop = false;
  for (;;) {
    if (run.Stepcnt == bound) {
      run.End = Endkind::Limit;
      break;
    }
    if (!Watchstep(istraced)) break;
    if (t.Isloops && Checkloop(run.Stepcnt, from, to)) {
      isloop = true;
      break;
    }
  }
  if (t.Isloops) Endloopguard();
  if (isloop) {
    run.End = Endkind::Loop;
    run.Loopfrom = from;
    run.Loopto = to;
  } else if (run.End == Endkind::Limit && !Anyruleapplies()) {
    run.End = Endkind::Norule;
  }
}

}  // namespace

void Runtraced() {
  const Tracesettingsrecord& t = Tracesettings;
  const uint64_t start = Cpunow();
  if (t.Istrace || t.Isstats || t.Isloops) Runwatched();
  else Runwhole();
  Runinfo.Cpunanos = Cpunow() - start;
  Flusherr();
}

void Endtraced() {
  const Runrecord& run = Runinfo;
  if (Tracesettings.Isstats) Putstats();
  Flusherr();
  char steps[20], earlier[20];
  // "stopped after N steps: " (1 step), then the reason.
  const uint64_t made = run.End == Endkind::Loop ? run.Loopto : run.Stepcnt;
  const driver::Bytestring head = {"stopped after ", 14};
  const driver::Bytestring count = {steps, driver::Formatdecimal(made, steps)};
  const driver::Bytestring unit = made == 1 ? driver::Bytestring{" step: ", 7}
                                            : driver::Bytestring{" steps: ", 8};
  if (run.End == Endkind::Limit) {
    const driver::Bytestring items[] = {head, count, unit, {"the step limit", 14}};
    driver::Haltwithmessage(items, 4, 3);
  }
  if (run.End == Endkind::Loop) {
    const driver::Bytestring items[] = {
        head, count, unit, {"the word is the word after step ", 32},
        {earlier, driver::Formatdecimal(run.Loopfrom, earlier)},
        {", the run never ends", 20}};
    driver::Haltwithmessage(items, 6, 4);
  }
  driver::Normalend();
}

}  // namespace trace
