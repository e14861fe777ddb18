/*
 * Reads the arguments from left to right into Testsettings, and into driver::Settings for the
 * switches shared with tavri. Cases files and targets pile up in order, while a repeated option
 * with a single value keeps the last one. A bad argument ends the process with status 2, and a
 * help or about option ends it with 0 as soon as it is met, so later arguments are not looked at.
 */
#include "cases/testsettings.h"

#include <cstring>

#include "driver/diagnostics.h"
#include "driver/options.h"
#include "driver/settings.h"
#include "text/numberarg.h"

namespace cases {

// The values follow the order of the record's fields. The help screen spells out the defaults for
// steps, length and jobs as plain text, so a change here needs one there.
Testsettingsrecord Testsettings = {10000000, 100000000, false, false, nullptr, 1, {}, {}};

// An array and not a pointer, because its length is taken with sizeof where it is written.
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

// TAVRI_VERSION has to be a string literal, as it is joined with the literals around it.
const char Testaboutscreen[] =
    "tavri-test " TAVRI_VERSION
    " - checks rule files of tavri against tables of cases\n"
    "\n"
    "  runs every case with the core of tavri " TAVRI_VERSION
    " under a step limit, a\n"
    "  length limit and a loop guard, each rule file in a process of its own\n";

namespace {

// The message is the program's name followed by the three parts, which bring their own
// punctuation; a part that is not needed is passed as "". Callers rely on this not returning.
void Fail(const char* a, const char* b, const char* c) {
  const driver::Bytestring items[] = {{driver::Invocationname, std::strlen(driver::Invocationname)},
                                      {a, std::strlen(a)},
                                      {b, std::strlen(b)},
                                      {c, std::strlen(c)}};
  driver::Haltwithmessage(items, 4, 2);
}

bool Is(const char* arg, const char* form) { return std::strcmp(arg, form) == 0; }

// The value of option a at argv[i + 1]; a missing value is an error.
const char* Valueof(int argc, char** argv, int& i) {
  if (i + 1 >= argc) Fail(": option `", argv[i], "' needs a value (-h lists the options)");
  // Moves the caller's index on, so that its loop skips the value. The value is taken as it
  // stands, even with a leading "-": "-c -v" names a cases file "-v".
  return argv[++i];
}

uint64_t Countof(const char* option, const char* v) {
  uint64_t n = 0;
  if (!text::Parsecount(v, n)) {
    const driver::Bytestring items[] = {
        {driver::Invocationname, std::strlen(driver::Invocationname)},
        {": ", 2},
        {option, std::strlen(option)},
        {" needs a whole number of 0 or more, not `", 41},
        {v, std::strlen(v)},
        {"'", 1}};
    driver::Haltwithmessage(items, 6, 2);
  }
  return n;
}

}  // namespace

void Evaluatetestparams(int argc, char** argv) {
  Testsettingsrecord& t = Testsettings;
  bool isoptions = true;  // until "--"
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // A lone "-" counts as a target, and so does everything after "--". Targets may stand between
    // options.
    if (!isoptions || a[0] != '-' || Is(a, "-")) {
      t.Targets.push_back(a);
    } else if (Is(a, "--")) {
      isoptions = false;
    } else if (Is(a, "-c") || Is(a, "--cases")) {
      t.Casefiles.push_back(Valueof(argc, argv, i));
    } else if (Is(a, "-l") || Is(a, "--limit")) {
      t.Steplimit = Countof(a, Valueof(argc, argv, i));
    } else if (Is(a, "--max-length")) {
      t.Lengthlimit = Countof(a, Valueof(argc, argv, i));
    } else if (Is(a, "-j") || Is(a, "--jobs")) {
      t.Jobcnt = Countof(a, Valueof(argc, argv, i));
      // Countof accepts 0, so the lower bound of 1 is checked here.
      if (t.Jobcnt == 0) Fail(": ", a, " needs at least 1");
    } else if (Is(a, "-v") || Is(a, "--verbose")) {
      t.Isverbose = true;
    } else if (Is(a, "--json")) {
      t.Isjson = true;
    } else if (Is(a, "--junit")) {
      t.Junitfile = Valueof(argc, argv, i);
    } else if (Is(a, "-bs") || Is(a, "--bufferSize")) {
      // tavri's forms of a number, but no sign: a size is never negative.
      const char* v = Valueof(argc, argv, i);
      uint64_t n = 0;
      if (v[0] == '-' || v[0] == '+' || !driver::Convertlongnumber(v, std::strlen(v), n)) {
        Fail(": ", a, " needs a size (decimal, $hex or base#digits)");
      }
      const uint32_t size = static_cast<uint32_t>(n);
      // Sizes under 16 are raised, not refused: "-bs 4" gives 16.
      driver::Settings.Chbufelmnum = size < 16 ? 16 : size;
    } else if (Is(a, "-ns") || Is(a, "--noSort")) {
      driver::Settings.Issort = false;
    } else if (Is(a, "-nc") || Is(a, "--noCheck")) {
      driver::Settings.Ischeck = false;
    } else if (Is(a, "-a") || Is(a, "--about")) {
      // The 1 taken off is the terminating null of the array, which must not be written.
      driver::Writescreen(Testaboutscreen, sizeof Testaboutscreen - 1);
      driver::Normalend();
    } else if (Is(a, "-h") || Is(a, "--help")) {
      driver::Writescreen(Testhelpscreen, sizeof Testhelpscreen - 1);
      driver::Normalend();
    } else {
      Fail(": unknown option `", a, "' (-h lists the options)");
    }
  }
  // Checked after the whole line is read, so "-c" with a cases file but no rule file ends here as
  // well.
  if (t.Targets.empty()) {
    Fail(": nothing to check: give rule files with -c, or folders", "", " (-h lists the options)");
  }
}

}  // namespace cases
