// The command line of tavri-test: the limits, the switches of tavri it
// shares, the reports, the number of children at once, the cases files and
// the rule files or folders; and the help and about screens.
#ifndef TAVRI_CASES_TESTSETTINGS_H_
#define TAVRI_CASES_TESTSETTINGS_H_

#include <cstdint>
#include <vector>

namespace cases {

struct Testsettingsrecord {
  uint64_t Steplimit;                  // -l
  uint64_t Lengthlimit;                // --max-length
  bool Isverbose;                      // -v: a line for every case
  bool Isjson;                         // --json
  const char* Junitfile;               // --junit FILE, null for none
  uint64_t Jobcnt;                     // -j: children at once
  std::vector<const char*> Casefiles;  // -c, in order
  std::vector<const char*> Targets;    // rule files, or folders without -c
};

extern Testsettingsrecord Testsettings;

// Evaluates the arguments after the program's name as every companion does
// (text/commandline.h): sets Testsettings and, for -bs, -ns and -nc,
// driver::Settings as tavri does. Ends the process after a screen (status
// 0) or at a bad argument (status 2).
void Evaluatetestparams(int argc, char** argv);

extern const char Testhelpscreen[];
extern const char Testaboutscreen[];

// The status of a fault of the set-up: a bad argument, a file that cannot
// be read or used, a report or screen that cannot be written.
constexpr int Setupfaultstatus = 2;

// The run-time error hook of tavri-test (driver::Runerrorhook): a file or a
// stream of its own that fails, its report and standard output included,
// is reported as tavri reports it and ends the run as a fault of the
// set-up.
[[noreturn]] void Haltsetupfault();

}  // namespace cases

#endif  // TAVRI_CASES_TESTSETTINGS_H_
