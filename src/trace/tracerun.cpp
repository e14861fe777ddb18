#include "trace/tracerun.h"

#include <time.h>

#include "driver/diagnostics.h"
#include "driver/platform.h"
#include "rules/rulelist.h"
#include "text/textbuf.h"
#include "trace/errstream.h"
#include "trace/loopguard.h"
#include "trace/progress.h"
#include "trace/ruletable.h"
#include "trace/runlength.h"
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
  ::clock_gettime(driver::Cpuclock, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// Fewer steps than this that cannot reach the length limit together are
// made one at a time.
constexpr uint64_t Fewsteps = 16;

// The steps of an unwatched run with a length limit, at most bound of
// them; sets ended as Makesteps does, and toolong once a step has left the
// word longer than the limit (Runinfo.Curlen then holds its length). A run
// of steps that cannot reach it together is made in one call, as in tavri,
// and a step near it one at a time. A step that ends the run ends it, long
// or not.
uint64_t Stepswithinlength(uint64_t bound, bool& ended, bool& toolong) {
  const uint64_t most = Tracesettings.Maxlength;
  uint64_t len = Runlength();
  toolong = len > most;
  Runinfo.Curlen = len;
  if (toolong) return 0;
  const uint64_t grow = Mostgrowth();
  if (grow == 0) return Makestepsreported(0, bound, ended);
  uint64_t made = 0;
  while (made < bound) {
    const uint64_t room = (most - len) / grow;  // steps that cannot pass it
    const uint64_t want = room >= Fewsteps ? (room < bound - made ? room : bound - made) : 1;
    made += Makestepsreported(made, want, ended);
    len = Runlength();
    if (ended) return made;
    if (len > most) {
      toolong = true;
      Runinfo.Curlen = len;
      return made;
    }
  }
  return made;
}

// The run of tavri: every step in one call, or, with a length limit, in
// as few calls as keep the word within it.
void Runwhole() {
  const Tracesettingsrecord& t = Tracesettings;
  Runrecord& run = Runinfo;
  if (Isprogressbuilt || t.Ismaxlength) Setrunlength(Walkwordlength());
  word::Beginsteps();
  Beginprogress();
  bool ended = false, toolong = false;
  const uint64_t bound = t.Islimit ? t.Limit : Nolimit;
  run.Stepcnt = t.Ismaxlength ? Stepswithinlength(bound, ended, toolong)
                              : Makestepsreported(0, bound, ended);
  word::Stepreport r;
  if (ended) {
    const bool isterm = word::Laststep(r) && r.Rule->Isterm;
    run.End = isterm ? Endkind::Terminated : Endkind::Norule;
    run.Endrule = isterm ? r.Ruleid : 0;
  } else if (word::Anyruleapplies()) {
    run.End = toolong ? Endkind::Toolong : Endkind::Limit;
  } else {
    run.End = Endkind::Norule;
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
  Progressat(run.Stepcnt, run.Curlen);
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
  word::Restartsteps();
  Isindexed = false;
  run.Stepcnt = 0;
  run.Curlen = run.Peaklen = run.Startlen;
  for (uint64_t k = 0; k < Ruletable.Cnt; ++k) Ruletable[k].Appliedcnt = 0;
  // Progress was told past target already, and is not told again.
  if (Tracesettings.Isstats) {
    while (run.Stepcnt < target && Watchstep(false)) {
    }
  } else {
    bool ended;
    run.Stepcnt = Makestepsreported(0, target, ended);
  }
}

// The run's own steps under the loop guard when the statistics count
// them: as Makesteps, a step at a time, each counted.
uint64_t Countedsteps(uint64_t done, uint64_t n, bool& ended) {
  Runrecord& run = Runinfo;
  ended = false;
  for (uint64_t made = 0; made < n; ++made) {
    if (word::Makesteps(1, ended) == 0) return made;
    word::Stepreport r;
    word::Laststep(r);
    ++Ruletable[r.Ruleid].Appliedcnt;
    run.Curlen += uint64_t{r.Rule->Rightlen} - r.Rule->Leftlen;
    if (run.Curlen > run.Peaklen) run.Peaklen = run.Curlen;
    Progressat(done + made + 1, run.Curlen);
    if (ended) return made + 1;
  }
  return n;
}

// A run that is not traced, under the loop guard, which makes the steps.
// Once a loop is noticed, the statistics count the steps on a run again,
// a step at a time, up to its first repeat.
void Runguardedsteps() {
  const Tracesettingsrecord& t = Tracesettings;
  Runrecord& run = Runinfo;
  if (t.Isstats) {
    Makeruletable();
    run.Startlen = Walkwordlength();
    run.Curlen = run.Peaklen = run.Startlen;
    Keepstartword(run.Startlen);
  }
  word::Beginsteps();
  Beginprogress();
  // The start word stays where the guard can read it: in the argument, or
  // in the copy the statistics keep.
  const uint8_t* start = nullptr;
  uint64_t startlen = 0;
  if (t.Isword) {
    start = reinterpret_cast<const uint8_t*>(t.Word.Ptr);
    startlen = t.Word.Len;
  } else if (t.Isstats) {
    start = Keptstartword().Ptr;
    startlen = Keptstartword().Cnt;
  }
  const Guardoutcome o = Runguarded({t.Islimit ? t.Limit : Nobound,
                                     t.Ismaxlength ? t.Maxlength : Nobound,
                                     t.Isstats ? Countedsteps : nullptr, start, startlen, Nobound});
  switch (o.End) {
    case Guardend::Ended: {
      word::Stepreport r;
      const bool isterm = word::Laststep(r) && r.Rule->Isterm;
      run.End = isterm ? Endkind::Terminated : Endkind::Norule;
      run.Endrule = isterm ? r.Ruleid : 0;
      break;
    }
    case Guardend::Limit: run.End = Endkind::Limit; break;
    case Guardend::Toolong: run.End = Endkind::Toolong; break;
    case Guardend::Loop:
      run.End = Endkind::Loop;
      run.Loopfrom = o.Loopfrom;
      run.Loopto = o.Steps;
      break;
  }
  Endloopguard();
  run.Stepcnt = o.Steps;
  run.Curlen = o.Length;
  if (t.Isstats && o.End == Guardend::Loop) Replayrun(o.Steps);
}

void Runwatched() {
  const Tracesettingsrecord& t = Tracesettings;
  Runrecord& run = Runinfo;
  const bool istraced = t.Istrace;
  // A traced run checks for loops exactly, at every step.
  if (t.Isloops && !istraced) {
    Runguardedsteps();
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
  Beginprogress();
  if (t.Isloops) Beginexactguard();
  if (istraced) Putstartline(run.Startlen);
  // A word that is too long at the start stops the run before its first
  // step, and one that a step leaves too long after that step.
  const uint64_t longest = t.Ismaxlength ? t.Maxlength : Nolimit;
  if (run.Startlen > longest) {
    run.End = word::Anyruleapplies() ? Endkind::Toolong : Endkind::Norule;
    return;
  }

  const uint64_t bound = t.Islimit ? t.Limit : Nolimit;
  uint64_t from = 0, to = 0;
  bool isloop = false;
  for (;;) {
    if (run.Stepcnt == bound) {
      run.End = Endkind::Limit;
      break;
    }
    if (!Watchstep(istraced)) break;
    if (run.Curlen > longest) {
      // No loop can have begun before this step: its words would be
      // this one, too long already at an earlier step.
      run.End = word::Anyruleapplies() ? Endkind::Toolong : Endkind::Norule;
      break;
    }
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
  } else if (run.End == Endkind::Limit && !word::Anyruleapplies()) {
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
  if (run.End != Endkind::Limit && run.End != Endkind::Loop && run.End != Endkind::Toolong) {
    driver::Normalend();
  }
  // The line that says why the run stopped, and its exit status.
  const uint64_t made = run.End == Endkind::Loop ? run.Loopto : run.Stepcnt;
  static text::Textbuf line;
  line.Clear();
  int status = 3;
  if (Tracesettings.Isjson) {
    line.Add("{\"stopped\":\"");
    line.Add(run.End == Endkind::Loop      ? "loop"
             : run.End == Endkind::Toolong ? "maxlength"
                                           : "limit");
    line.Add("\",\"steps\":");
    line.Adddecimal(made);
    if (run.End == Endkind::Loop) {
      line.Add(",\"loopfrom\":");
      line.Adddecimal(run.Loopfrom);
      line.Add(",\"loopto\":");
      line.Adddecimal(run.Loopto);
    } else if (run.End == Endkind::Toolong) {
      line.Add(",\"length\":");
      line.Adddecimal(run.Curlen);
    }
    line.Add('}');
  } else {
    // "stopped after N steps: " (1 step), then the reason.
    line.Add("stopped after ");
    line.Adddecimal(made);
    line.Add(made == 1 ? " step: " : " steps: ");
    if (run.End == Endkind::Loop) {
      line.Add("the word after step ");
      line.Adddecimal(run.Loopto);
      line.Add(" is the word after step ");
      line.Adddecimal(run.Loopfrom);
      line.Add(", the run never ends");
    } else if (run.End == Endkind::Toolong) {
      line.Add("the length limit, the word has ");
      line.Adddecimal(run.Curlen);
      line.Add(run.Curlen == 1 ? " character" : " characters");
    } else {
      line.Add("the step limit");
    }
  }
  if (run.End == Endkind::Loop) status = 4;
  if (run.End == Endkind::Toolong) status = 5;
  const driver::Bytestring item = {line.Data(), static_cast<size_t>(line.Len())};
  driver::Haltwithmessage(&item, 1, status);
}

}  // namespace trace
