#include "cases/testsettings.h"

#include "driver/diagnostics.h"
#include "text/commandline.h"

namespace cases {

Testsettingsrecord Testsettings = {10000000, 100000000, false, false, nullptr, 1, {}, {}};

const char Testhelpscreen[] =
    "tavri-test [ options ] -c file rules ...  - check rule files against the\n"
    "                                            cases of the cases file(s)\n"
    "tavri-test [ options ] folder ...         - check each folder's rules\n"
    "                                            against its input and expected\n"
    "                                            (and its cases file, if any)\n"
    "\n"
    "      [ -c file  | --cases file       ] - a cases file (may be repeated)\n"
    "      [ -l steps | --limit steps      ] - steps of a case, default 10000000\n"
    "      [ --max-length size             ] - characters of the word, default\n"
    "                                          100000000\n"
    "      [ -j count | --jobs count       ] - rule files checked at once, default 1\n"
    "      [ -v       | --verbose          ] - a line for every case\n"
    "      [ --json                        ] - the report as JSON Lines\n"
    "      [ --junit file                  ] - also a JUnit XML report to file\n"
    "      [ -bs size | --bufferSize size  ] - as in tavri\n"
    "      [ -ns      | --noSort           ] - as in tavri\n"
    "      [ -nc      | --noCheck          ] - as in tavri\n"
    "      [ --                            ] - every argument after it is a file\n"
    "\n"
    "      [ -a       | --about            ] - show some info about tavri-test\n"
    "      [ -h       | --help             ] - show this help screen\n"
    "\n"
    "exit status: 0 every case passed, 1 a case failed, 2 a rule file or cases\n"
    "file that cannot be used, or a bad argument\n";

const char Testaboutscreen[] =
    "tavri-test " TAVRI_VERSION
    " - checks rule files of tavri against tables of cases\n"
    "\n"
    "  runs every case with the core of tavri " TAVRI_VERSION
    " under a step limit, a\n"
    "  length limit and a loop guard, each rule file in a process of its own\n";

namespace {

enum Optionrow : size_t {
  Casesrow,
  Limitrow,
  Maxlengthrow,
  Jobsrow,
  Verboserow,
  Jsonrow,
  Junitrow
};

// Besides those every companion has (text/commandline.h).
constexpr text::Companionoption Options[] = {
    {"-c", "--cases", true},    {"-l", "--limit", true},    {nullptr, "--max-length", true},
    {"-j", "--jobs", true},     {"-v", "--verbose", false}, {nullptr, "--json", false},
    {nullptr, "--junit", true},
};

void Takeoption(size_t row, const char* option, const char* v) {
  Testsettingsrecord& t = Testsettings;
  switch (row) {
    case Casesrow: t.Casefiles.push_back(v); break;
    case Limitrow: t.Steplimit = text::Takecount(option, v); break;
    case Maxlengthrow: t.Lengthlimit = text::Takecount(option, v); break;
    case Jobsrow:
      t.Jobcnt = text::Takecount(option, v);
      if (t.Jobcnt == 0) text::Badargument({option, " needs at least 1"});
      break;
    case Verboserow: t.Isverbose = true; break;
    case Jsonrow: t.Isjson = true; break;
    case Junitrow: t.Junitfile = v; break;
  }
}

void Taketarget(const char* name) { Testsettings.Targets.push_back(name); }

}  // namespace

void Haltsetupfault() { driver::Halt(Setupfaultstatus); }

void Evaluatetestparams(int argc, char** argv) {
  static const text::Commandline line = {Options,        sizeof Options / sizeof Options[0],
                                         Testhelpscreen, Testaboutscreen,
                                         Takeoption,     Taketarget};
  text::Evaluatecommandline(line, argc, argv);
  if (Testsettings.Targets.empty()) {
    text::Badargument(
        {"nothing to check: give rule files with -c, or folders (-h lists the options)"});
  }
}

}  // namespace cases
