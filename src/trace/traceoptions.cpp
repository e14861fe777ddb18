/*
 * Adds the options of tavri-trace to those the driver reads. Evaluatetraceparams hands the driver
 * the Extras table with Takeextra, which gets the row of an option and its value and stores the
 * setting in Tracesettings. What depends on several options together is settled only after all of
 * them are read.
 */
#include "trace/traceoptions.h"

#include <cstring>

#include "driver/options.h"
#include "text/numberarg.h"
#include "text/wordtext.h"
#include "trace/trace_testing.h"

namespace trace {

namespace {

// Filled by position, so a field added to the record needs its value at the same place here. The
// width 72 is also stated in the help screen.
constexpr Tracesettingsrecord Defaulttracesettings = {false, {"", 0}, false, 0,     false, 0,
                                                      false, 72,      false, false, false};

// Each name is the index of its row in Extras. The two must keep the same order, or an option
// would set what belongs to another.
enum Extrarow : size_t {
  Wordrow,
  Limitrow,
  Tracerow,
  Widthrow,
  Statsrow,
  Loopsrow,
  Jsonrow,
  Utf8row,
  Noutf8row,
  Maxlengthrow
};

// Short name, long name, and whether a value follows; nullptr where there is no short name.
constexpr driver::Extraoption Extras[] = {
    {"-w", "--word", true},          {"-l", "--limit", true},    {"-t", "--trace", false},
    {nullptr, "--width", true},      {"-s", "--stats", false},   {nullptr, "--loops", false},
    {nullptr, "--json", false},      {nullptr, "--utf8", false}, {nullptr, "--no-utf8", false},
    {nullptr, "--max-length", true},
};

// Depends on Parametererror not returning, as n has no value after a failed parse.
uint64_t Takenumber(const char* v) {
  uint64_t n;
  if (!text::Parsecount(v, n)) driver::Parametererror(v);
  return n;
}

void Takeextra(size_t row, const char* v) {
  Tracesettingsrecord& t = Tracesettings;
  switch (row) {
    case Wordrow:
      t.Isword = true;
      // Keeps the pointer to the argument, not a copy, so the argument must last until the start
      // word has been read. The length comes from strlen, so a word given this way can't hold a
      // zero byte.
      t.Word = {v, std::strlen(v)};
      break;
    case Limitrow:
      // A separate flag marks the limit as given, which keeps a limit of 0 apart from no limit at
      // all. Ismaxlength does the same for the length.
      t.Islimit = true;
      t.Limit = Takenumber(v);
      break;
    case Tracerow: t.Istrace = true; break;
    case Widthrow: t.Width = Takenumber(v); break;
    case Statsrow: t.Isstats = true; break;
    case Loopsrow: t.Isloops = true; break;
    case Jsonrow: t.Isjson = true; break;
    case Utf8row: text::Isutf8text = true; break;
    case Noutf8row: text::Isutf8text = false; break;
    case Maxlengthrow:
      t.Ismaxlength = true;
      if (!text::Parsecount(v, t.Maxlength)) driver::Parametererror(v);
      break;
  }
}

}  // namespace

Tracesettingsrecord Tracesettings = Defaulttracesettings;

const char Tracehelpscreen[] =
    "tavri-trace [ -i file  | --inputFile file  ] - word file, default is input\n"
    "            [ -o file  | --outputFile file ] - output file, default is output\n"
    "            [ -r file  | --rulesFile file  ] - rule file, default is rules\n"
    "            [ -w word  | --word word       ] - the word itself, not a file\n"
    "\n"
    "            [ -bs size | --bufferSize size ] - buffer size, default is 32768\n"
    "\n"
    "            [ -ns      | --noSort          ] - don't sort the rules\n"
    "            [ -nc      | --noCheck         ] - don't check the rules\n"
    "\n"
    "            [ -l steps | --limit steps     ] - stop after that many, status 3\n"
    "            [            --max-length len  ] - stop past that length, status 5\n"
    "            [ -t       | --trace           ] - show each step on standard error\n"
    "            [            --width columns   ] - of the word shown, default is 72\n"
    "            [ -s       | --stats           ] - show counts and times at the end\n"
    "            [            --loops           ] - stop if a word recurs, status 4\n"
    "            [            --json            ] - trace and stats as JSON Lines\n"
    "            [            --utf8            ] - show UTF-8 as text, not as #N\n"
    "            [            --no-utf8         ] - show it as #N (default: locale)\n"
    "\n"
    "            [ -a       | --about           ] - show some info about tavri-trace\n"
    "            [ -h       | --help            ] - show this help screen\n";

const char* Traceaboutscreen() {
  return driver::Aboutscreenfor(
      "tavri-trace 0.0.89 beta - traces, limits and profiles a run of tavri");
}

void Evaluatetraceparams() {
  static const driver::Optionset traceoptions = {Extras, sizeof Extras / sizeof Extras[0],
                                                 Tracehelpscreen, Traceaboutscreen, Takeextra};
  // UTF-8 is shown as text when the locale's character set is UTF-8,
  // unless an option says otherwise (the last one counts).
  text::Isutf8text = text::Islocaleutf8();
  // Has to come after the locale's default is set, which would otherwise overwrite --utf8 or
  // --no-utf8.
  driver::Evaluateparamsfor(traceoptions);
  Tracesettingsrecord& t = Tracesettings;
  // --json alone asks for both outputs; with -t or -s, it only changes the form of what was asked
  // for. This can't be decided in Takeextra, where a later -t may still follow.
  if (t.Isjson && !t.Istrace && !t.Isstats) t.Istrace = t.Isstats = true;
}

// Leaves text::Isutf8text as it is, since that lies outside the record.
void Resettracesettings() { Tracesettings = Defaulttracesettings; }

}  // namespace trace
