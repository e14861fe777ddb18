/*
 * Turns the command line of tavri-trace into settings. Evaluatetraceparams hands the option table,
 * the screens and Takeoption to the shared command line code, and Takeoption stores what each
 * option says. File names go to driver::Settings, the UTF-8 choice to text::Isutf8text and the
 * rest to Tracesettings. What depends on several options together is settled only after all of
 * them are read.
 */
#include "trace/traceoptions.h"

#include <cstring>

#include "driver/options.h"
#include "driver/settings.h"
#include "text/commandline.h"
#include "text/wordtext.h"
#include "trace/trace_testing.h"

namespace trace {

namespace {

// The values go by position, so a field added to or moved in Tracesettingsrecord must be added or
// moved here too. The width of 72 is also stated in the help screen.
constexpr Tracesettingsrecord Defaulttracesettings = {false, {"", 0}, false, 0,     false, 0,
                                                      false, 72,      false, false, false};

// Each value is the index of its option in Options: Widthrow is 6, and Options[6] is --width. A
// row put into one list but not at the same place in the other would make Takeoption store the
// wrong setting.
enum Optionrow : size_t {
  Inputrow,
  Outputrow,
  Rulesrow,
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

// Besides those every companion has (text/commandline.h).
constexpr text::Companionoption Options[] = {
    {"-i", "--inputFile", true},     {"-o", "--outputFile", true}, {"-r", "--rulesFile", true},
    {"-w", "--word", true},          {"-l", "--limit", true},      {"-t", "--trace", false},
    {nullptr, "--width", true},      {"-s", "--stats", false},     {nullptr, "--loops", false},
    {nullptr, "--json", false},      {nullptr, "--utf8", false},   {nullptr, "--no-utf8", false},
    {nullptr, "--max-length", true},
};

// Isword, Islimit and Ismaxlength record that the option was given, apart from its value: an empty
// word after -w sets Isword with length 0, which differs from no -w at all. When an option is
// repeated, the later value replaces the earlier.
void Takeoption(size_t row, const char* option, const char* v) {
  Tracesettingsrecord& t = Tracesettings;
  driver::Settingsrecord& s = driver::Settings;
  switch (row) {
    case Inputrow: s.Inputfilename = {v, std::strlen(v)}; break;
    case Outputrow: s.Outputfilename = {v, std::strlen(v)}; break;
    case Rulesrow: s.Rulefilename = {v, std::strlen(v)}; break;
    case Wordrow:
      t.Isword = true;
      t.Word = {v, std::strlen(v)};
      break;
    case Limitrow:
      t.Islimit = true;
      t.Limit = text::Takecount(option, v);
      break;
    case Tracerow: t.Istrace = true; break;
    case Widthrow: t.Width = text::Takecount(option, v); break;
    case Statsrow: t.Isstats = true; break;
    case Loopsrow: t.Isloops = true; break;
    case Jsonrow: t.Isjson = true; break;
    case Utf8row: text::Isutf8text = true; break;
    case Noutf8row: text::Isutf8text = false; break;
    case Maxlengthrow:
      t.Ismaxlength = true;
      t.Maxlength = text::Takecount(option, v);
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

void Evaluatetraceparams(int argc, char** argv) {
  const text::Commandline line = {Options,         sizeof Options / sizeof Options[0],
                                  Tracehelpscreen, Traceaboutscreen(),
                                  Takeoption,      nullptr};
  // UTF-8 is shown as text when the locale's character set is UTF-8,
  // unless an option says otherwise (the last one counts).
  text::Isutf8text = text::Islocaleutf8();
  text::Evaluatecommandline(line, argc, argv);
  Tracesettingsrecord& t = Tracesettings;
  // Done after the whole line is read, so that the order of the options does not matter. --json
  // alone turns on both the trace and the statistics; --json with -t gives the trace only, and
  // with -s the statistics only.
  if (t.Isjson && !t.Istrace && !t.Isstats) t.Istrace = t.Isstats = true;
}

// Puts back Tracesettings alone: the file names in driver::Settings stay as they are, and so does
// text::Isutf8text until Evaluatetraceparams sets it from the locale again.
void Resettracesettings() { Tracesettings = Defaulttracesettings; }

}  // namespace trace
