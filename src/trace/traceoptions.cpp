#include "trace/traceoptions.h"

#include <cstring>

#include "driver/options.h"
#include "trace/trace_testing.h"

namespace trace {

namespace {

constexpr Tracesettingsrecord Defaulttracesettings = {
    false, {"", 0}, false, 0, false, 72, false, false, false};

enum Extrarow : size_t {
  Wordrow, Limitrow, Tracerow, Widthrow, Statsrow, Loopsrow, Jsonrow
};

constexpr driver::Extraoption Extras[] = {
    {"-w", "--word", true},  {"-l", "--limit", true}, {"-t", "--trace", false},
    {nullptr, "--width", true}, {"-s", "--stats", false}, {nullptr, "--loops", false},
    {nullptr, "--json", false},
};

uint64_t Takenumber(const char* v) {
  uint64_t n;
  if (!driver::Convertlongnumber(v, std::strlen(v), n)) driver::Parametererror(v);
  return n;
}

void Takeextra(size_t row, const char* v) {
  Tracesettingsrecord& t = Tracesettings;
  switch (row) {
    case Wordrow:
      t.Isword = true;
      t.Word = {v, std::strlen(v)};
      break;
    case Limitrow:
      t.Islimit = true;
      t.Limit = Takenumber(v);
      break;
    case Tracerow:
      t.Istrace = true;
      break;
    case Widthrow:
      t.Width = Takenumber(v);
      break;
    case Statsrow:
      t.Isstats = true;
      break;
    case Loopsrow:
      t.Isloops = true;
      break;
    case Jsonrow:
      t.Isjson = true;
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
    "            [ -t       | --trace           ] - show each step on standard error\n"
    "            [            --width columns   ] - of the word shown, default is 72\n"
    "            [ -s       | --stats           ] - show counts and times at the end\n"
    "            [            --loops           ] - stop if a word recurs, status 4\n"
    "            [            --json            ] - trace and stats as JSON Lines\n"
    "\n"
    "            [ -a       | --about           ] - show some info about tavri-trace\n"
    "            [ -h       | --help            ] - show this help screen\n";

const char* Traceaboutscreen() {
  return driver::Aboutscreenfor(
      "tavri-trace 0.0.89 beta - traces, limits and profiles a run of tavri");
}

void Evaluatetraceparams() {
  static const driver::Optionset traceoptions = {
      Extras, sizeof Extras / sizeof Extras[0], Tracehelpscreen, Traceaboutscreen, Takeextra};
  driver::Evaluateparamsfor(traceoptions);
  Tracesettingsrecord& t = Tracesettings;
  if (t.Isjson && !t.Istrace && !t.Isstats) t.Istrace = t.Isstats = true;
}

void Resettracesettings() { Tracesettings = Defaulttracesettings; }

}  // namespace trace
