// A job of tavri-test: one rule file, the cases it is checked against and
// what came of each. The parent makes the jobs, a child process runs one
// (childrun.h), and the report reads them.
#ifndef TAVRI_CASES_JOB_H_
#define TAVRI_CASES_JOB_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rules/casefile.h"
#include "rules/textplace.h"

namespace cases {

// A case with the file it was read from (for the folder form, the folder's
// input file).
struct Placedcase {
  const rules::Case* Item;
  const std::string* File;
};

enum class Outcomekind : uint8_t {
  Notrun,  // the child never reached it
  Ended,   // no rule applies, or a terminating rule applied
  Limit,   // the step limit stopped the run
  Length,  // the length limit stopped the run
  Loop,    // the loop guard found a word that came before
  Time,    // the child used up the CPU time of --time-limit during it
  Memory,  // the child ran out of the memory of --max-memory during it
  Crash,   // the child process ended during it otherwise
};

// Whether the run's word is known: the run ended or was stopped by a limit
// of its own or the loop guard, not by its process's end.
inline bool Iswordknown(Outcomekind k) {
  return k == Outcomekind::Ended || k == Outcomekind::Limit || k == Outcomekind::Length ||
         k == Outcomekind::Loop;
}

// The word a run left: whole when it has at most Wholewordbytes bytes,
// otherwise the Partbytes bytes or so around the place the report shows
// (the first difference from the expected word, or the start).
constexpr uint64_t Wholewordbytes = 1024;
constexpr uint64_t Partbytes = 256;  // on each side of that place, at most

// The rules that make up a loop: their number, and the places of the first
// Mostcycleplaces of them in the order of the rule file.
constexpr uint64_t Mostcycleplaces = 8;

struct Caseresult {
  Outcomekind Kind;
  bool Ispass;
  uint64_t Steps;     // steps made; for Loop the step whose word came before
  uint64_t Loopfrom;  // for Loop: that earlier step
  uint64_t Limit;     // what stopped it: steps (Limit), characters (Length),
                      // seconds (Time) or bytes (Memory)
  // Where Iswordknown(Kind):
  uint64_t Length;                            // the word's length
  bool Isdiffed;                              // the case expects a word: Diffpos is set
  uint64_t Diffpos;                           // the first position where the two differ, or
                                              // where the shorter ends (the length of both when
                                              // they are the same)
  uint64_t Partfrom;                          // Wordpart is the word's bytes from this position
  bool Isexpected;                            // the word is the case's expected word, and
                                              // Wordpart is left empty (caserun.h, Wordpartof)
  std::string Wordpart;                       // the word (Wholewordbytes), or a part of it
  uint64_t Cyclerulecnt;                      // for Loop: the rules applied between the two steps
  std::vector<rules::Textplace> Cycleplaces;  // the first of them by place
  // For every kind but Notrun:
  uint64_t Cpunanos;      // the CPU time of the case
  std::string Crashtext;  // Crash: what the child said or how it ended
};

// A result for a case that has not run.
Caseresult Notrunresult();

struct Job {
  std::string Rulefile;
  std::vector<Placedcase> Cases;
  std::vector<Caseresult> Results;  // one a case
  bool Isunusable;                  // the rule file cannot be read or used,
  bool Iscasefault;                 // or (the folder form) its cases cannot:
                                    // a fault of the set-up, found before
                                    // the run
  std::string Ruleerror;            // then why: one line, as reported
};

}  // namespace cases

#endif  // TAVRI_CASES_JOB_H_
