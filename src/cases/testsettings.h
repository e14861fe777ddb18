// The command line of tavri-test: the limits, the switches of tavri it
// shares, the reports, the number of children at once, the cases files and
// the rule files or folders; and the help and about screens.
#ifndef TAVRI_CASES_TESTSETTINGS_H_
#define TAVRI_CASES_TESTSETTINGS_H_

#include <cstdint>
#include <vector>

namespace cases {

// The step limit of a case without one of its own: twice what a quadratic
// exercise on a word of 10,000 characters takes (a reversal makes
// 50,000,000 steps). And the length limit.
constexpr uint64_t Defaultsteplimit = 100000000;
constexpr uint64_t Defaultlengthlimit = 100000000;

struct Testsettingsrecord {
  uint64_t Steplimit;                  // -l
  uint64_t Lengthlimit;                // --max-length
  uint64_t Timelimit;                  // --time-limit: CPU seconds a case, 0 for none
  uint64_t Maxmemory;                  // --max-memory: bytes a child, 0 for none
  bool Isverbose;                      // -v: a line for every case
  bool Isjson;                         // --json
  const char* Junitfile;               // --junit FILE, null for none
  uint64_t Jobcnt;                     // -j: children at once; 0 until set
  std::vector<const char*> Casefiles;  // -c, in order
  std::vector<const char*> Targets;    // rule files, or folders without -c
};

extern Testsettingsrecord Testsettings;

// Evaluates the arguments after the program's name as every companion does
// (text/commandline.h): sets Testsettings, for --utf8 and --no-utf8
// text::Isutf8text (by default, from the locale), and for -bs, -ns and -nc
// driver::Settings as tavri does. Without -j, the number of processors.
// Ends the process after a screen (status 0) or at a bad argument (status
// 2).
void Evaluatetestparams(int argc, char** argv);

extern const char Testhelpscreen[];
extern const char Testaboutscreen[];

// The exit statuses: every case passed; a case failed or a rule file was
// refused (the fault of a submission); the set-up is at fault: a bad
// argument, a cases file (or a folder's input, expected or cases) that
// cannot be read, used or holds no case, a report or screen that cannot be
// written. tavri-test ends with no other.
constexpr int Passedstatus = 0;
constexpr int Failedstatus = 1;
constexpr int Setupfaultstatus = 2;

// The run-time error hook of tavri-test (driver::Runerrorhook): a file or a
// stream of its own that fails, its report and standard output included,
// is reported as tavri reports it and ends the run as a fault of the
// set-up (reportfile.h, Endsetupfault).
[[noreturn]] void Haltsetupfault();

}  // namespace cases

#endif  // TAVRI_CASES_TESTSETTINGS_H_
