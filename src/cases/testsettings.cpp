/*
 * Turns the arguments of tavri-test into the one Testsettings record that the rest of the program
 * reads. Evaluatetestparams gives the shared parser an option table and two callbacks: Takeoption
 * checks and stores an option's value, Taketarget collects the other arguments. What depends on
 * the whole command line, the need for a target and the default number of jobs, is settled after
 * the parser returns.
 */
#include "cases/testsettings.h"

#include <unistd.h>

#include "cases/reportfile.h"
#include "driver/diagnostics.h"
#include "text/commandline.h"
#include "text/wordtext.h"

namespace cases {

// Filled by position, so the values must follow the order of the fields. The zeros mean no time
// limit, no memory limit and a job count not yet set.
Testsettingsrecord Testsettings = {
    Defaultsteplimit, Defaultlengthlimit, 0, 0, false, false, nullptr, 0, {}, {}};

// The default of 100000000 is typed out here for both limits, so it has to change together with
// Defaultsteplimit and Defaultlengthlimit.
const char Testhelpscreen[] =
    "tavri-test [ options ] -c file rules ...  - check rule files against the\n"
    "                                            cases of the cases file(s)\n"
    "tavri-test [ options ] folder ...         - check each folder's rules\n"
    "                                            against its input and expected\n"
    "                                            (and its cases file, if any)\n"
    "\n"
    "      [ -c file  | --cases file       ] - a cases file (may be repeated)\n"
    "      [ -l steps | --limit steps      ] - steps of a case, default 100000000\n"
    "      [ --max-length size             ] - characters of the word, default\n"
    "                                          100000000\n"
    "      [ --time-limit seconds          ] - CPU seconds of a case, default none\n"
    "      [ --max-memory size             ] - bytes of a rule file's process (K, M\n"
    "                                          or G after the digits), default none\n"
    "      [ -j count | --jobs count       ] - rule files checked at once, default\n"
    "                                          the number of processors\n"
    "      [ -v       | --verbose          ] - a line for every case\n"
    "      [ --json                        ] - the report as JSON Lines\n"
    "      [ --junit file                  ] - also a JUnit XML report to file\n"
    "                                          (- for standard output, alone)\n"
    "      [ --utf8                        ] - show UTF-8 as text, not as #N\n"
    "      [ --no-utf8                     ] - show it as #N (default: locale)\n"
    "      [ -bs size | --bufferSize size  ] - as in tavri\n"
    "      [ -ns      | --noSort           ] - as in tavri\n"
    "      [ -nc      | --noCheck          ] - as in tavri\n"
    "      [ --                            ] - every argument after it is a file\n"
    "\n"
    "      [ -a       | --about            ] - show some info about tavri-test\n"
    "      [ -h       | --help             ] - show this help screen\n"
    "\n"
    "exit status: 0 every case passed, 1 a case failed or a rule file was\n"
    "refused, 2 the set-up is at fault: a bad argument, a cases file that\n"
    "cannot be used or holds no case, a report that cannot be written\n";

const char Testaboutscreen[] =
    "tavri-test " TAVRI_VERSION
    " - checks rule files of tavri against tables of cases\n"
    "\n"
    "  runs every case with the core of tavri " TAVRI_VERSION
    " under a step limit, a\n"
    "  length limit and a loop guard, each rule file in a process of its own\n";

namespace {

// Takeoption gets these values as row numbers, so they must stand in the same order as the entries
// of Options: a new option goes to the same place in both.
enum Optionrow : size_t {
  Casesrow,
  Limitrow,
  Maxlengthrow,
  Timelimitrow,
  Maxmemoryrow,
  Jobsrow,
  Verboserow,
  Jsonrow,
  Junitrow,
  Utf8row,
  Noutf8row
};

// Besides those every companion has (text/commandline.h).
constexpr text::Companionoption Options[] = {
    {"-c", "--cases", true},         {"-l", "--limit", true},
    {nullptr, "--max-length", true}, {nullptr, "--time-limit", true},
    {nullptr, "--max-memory", true}, {"-j", "--jobs", true},
    {"-v", "--verbose", false},      {nullptr, "--json", false},
    {nullptr, "--junit", true},      {nullptr, "--utf8", false},
    {nullptr, "--no-utf8", false},
};

// A count of at least 1.
uint64_t Takepositive(const char* option, const char* v) {
  // The limits set by -l and --max-length call Takecount without this check; a time limit or job
  // count of 0 is refused, because 0 stands for none or unset in the record.
  const uint64_t n = text::Takecount(option, v);
  if (n == 0) text::Badargument({option, " needs at least 1"});
  return n;
}

// A size in bytes: decimal digits, and K, M or G for as many KiB, MiB or
// GiB; at least 1.
uint64_t Takememorysize(const char* option, const char* v) {
  uint64_t n = 0;
  const char* p = v;
  // At least one digit must come first, so an empty value or a bare K is refused.
  bool isbad = *p < '0' || *p > '9';
  for (; *p >= '0' && *p <= '9' && !isbad; ++p) {
    const uint64_t d = static_cast<uint64_t>(*p - '0');
    // Tested before the multiplication, so that a number too large for 64 bits is refused and does
    // not wrap to a small one.
    if (n > (UINT64_MAX - d) / 10) isbad = true;
    n = n * 10 + d;
  }
  unsigned shift = 0;
  if (!isbad && *p != '\0') {
    // The suffix becomes a shift: 2K is 2 shifted by 10, which is 2048 bytes.
    if (*p == 'K') shift = 10;
    else if (*p == 'M') shift = 20;
    else if (*p == 'G') shift = 30;
    else isbad = true;
    // Nothing may follow the suffix, so 1KB is refused, and the shift below must not push bits out
    // at the top.
    isbad = isbad || p[1] != '\0' || n > (UINT64_MAX >> shift);
  }
  if (isbad) {
    text::Badargument(
        {option, " needs a size: decimal digits, K, M or G after them if any, not `", v, "'"});
  }
  n <<= shift;
  // Catches 0 as well as 0K, which are well formed but would read as no limit.
  if (n == 0) text::Badargument({option, " needs at least 1"});
  return n;
}

// A repeated -c adds a file, while any other repeated option replaces the earlier value. The names
// for -c and --junit are kept as pointers, so the argument strings must outlive the run.
void Takeoption(size_t row, const char* option, const char* v) {
  Testsettingsrecord& t = Testsettings;
  switch (row) {
    case Casesrow: t.Casefiles.push_back(v); break;
    case Limitrow: t.Steplimit = text::Takecount(option, v); break;
    case Maxlengthrow: t.Lengthlimit = text::Takecount(option, v); break;
    case Timelimitrow: t.Timelimit = Takepositive(option, v); break;
    case Maxmemoryrow: t.Maxmemory = Takememorysize(option, v); break;
    case Jobsrow: t.Jobcnt = Takepositive(option, v); break;
    case Verboserow: t.Isverbose = true; break;
    case Jsonrow: t.Isjson = true; break;
    case Junitrow: t.Junitfile = v; break;
    case Utf8row: text::Isutf8text = true; break;
    case Noutf8row: text::Isutf8text = false; break;
  }
}

void Taketarget(const char* name) { Testsettings.Targets.push_back(name); }

}  // namespace

// Passes no line because Runerror has already written its message when it calls the hook.
void Haltsetupfault() { Endsetupfault(nullptr); }

void Evaluatetestparams(int argc, char** argv) {
  static const text::Commandline line = {Options,        sizeof Options / sizeof Options[0],
                                         Testhelpscreen, Testaboutscreen,
                                         Takeoption,     Taketarget};
  // UTF-8 is shown as text when the locale's character set is UTF-8,
  // unless an option says otherwise (the last one counts).
  text::Isutf8text = text::Islocaleutf8();
  // Comes after the locale's default is set, so that --utf8 or --no-utf8 can replace it.
  text::Evaluatecommandline(line, argc, argv);
  // Also reached with -c alone: cases files without a rule file leave nothing to check.
  if (Testsettings.Targets.empty()) {
    text::Badargument(
        {"nothing to check: give rule files with -c, or folders (-h lists the options)"});
  }
  // Takepositive refuses 0, so 0 here can only mean that -j was not given. When the system cannot
  // tell the number of processors, one job runs at a time.
  if (Testsettings.Jobcnt == 0) {
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    Testsettings.Jobcnt = n > 0 ? static_cast<uint64_t>(n) : 1;
  }
}

}  // namespace cases
