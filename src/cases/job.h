// A job of tavri-test: one rule file, the cases it is checked against and
// what came of each. The parent makes the jobs, a child process runs one
// (childrun.h), and the report reads them.
#ifndef TAVRI_CASES_JOB_H_
#define TAVRI_CASES_JOB_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rules/casefile.h"

namespace cases {

// A case with the file it was read from (for the folder form, the folder's
// input file).
struct Placedcase {
  const rules::Case* Item;
  const std::string* File;
};

enum class Outcomekind : uint8_t {
  Notrun,  // the child never reached it
  Ended,
  Limit,
  Length,
  Loop,
  Crash,  // the child process ended during it
};

struct Caseresult {
  Outcomekind Kind;
  bool Ispass;
  uint64_t Steps;
  uint64_t Loopfrom;
  uint64_t Limit;            // the limit that applied (steps or length)
  uint64_t Diffpos;          // first differing position, for a wrong word
  std::string Expectedtext;  // windows of the words around Diffpos
  std::string Gottext;
  std::string Crashtext;  // what the child said or how it ended
  std::string Word;       // with --json, for Ended: the whole word of the end
};

struct Job {
  std::string Rulefile;
  std::vector<Placedcase> Cases;
  std::vector<Caseresult> Results;  // one a case
  bool Isunusable;                  // the rule file cannot be read or used
  std::string Ruleerror;            // then why: one line, as reported
};

}  // namespace cases

#endif  // TAVRI_CASES_JOB_H_
