/*
 * Turns the command line into settings, or ends the run. Setarguments must come first, as it
 * stores the argument vector that Evaluateparams then walks from left to right. Each argument is
 * looked up in one table of option forms; file names and the buffer size take the argument after
 * them, and the results go into Settings. A screen or a bad argument ends the process on the spot,
 * so what follows it is not looked at: "-h x" shows help with status 0, "x -h" fails with status
 * 1.
 */
#include "driver/options.h"

#include <cstring>

#include "driver/diagnostics.h"
#include "driver/options_internal.h"
#include "driver/platform.h"
#include "driver/settings.h"

namespace driver {

namespace {

int Argcnt = 0;           // arguments after the program's name
char** Argvec = nullptr;  // Argvec[1] .. Argvec[Argcnt]

// Who wrote the program and where to reach them: shown on the about screen.
constexpr const char* Authorline = "the tavri developers <tavri@example.org>";

enum class Option : uint8_t {
  Inputfile,
  Outputfile,
  Rulesfile,
  Buffersize,
  Nosort,
  Nocheck,
  About,
  Help,
  // Not in the table: Matchoption's answer for an argument that equals no form.
  None
};

struct Optionform {
  const char* Shortform;
  const char* Longform;
  Option Which;
};

constexpr Optionform Optiontable[] = {
    {"-i", "--inputFile", Option::Inputfile}, {"-o", "--outputFile", Option::Outputfile},
    {"-r", "--rulesFile", Option::Rulesfile}, {"-bs", "--bufferSize", Option::Buffersize},
    {"-ns", "--noSort", Option::Nosort},      {"-nc", "--noCheck", Option::Nocheck},
    {"-a", "--about", Option::About},         {"-h", "--help", Option::Help},
};

// Compares whole arguments, case included, so "-i=file" or "--inputfile" matches nothing.
Option Matchoption(const char* arg) {
  for (const Optionform& o : Optiontable) {
    if (std::strcmp(arg, o.Shortform) == 0 || std::strcmp(arg, o.Longform) == 0) {
      return o.Which;
    }
  }
  return Option::None;
}

// The value of a digit in bases up to 36, or 36 for a byte that is no digit.
uint32_t Digitvalue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a') + 10;
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A') + 10;
  // 36 is not below any permitted base, so the digit loops stop here even in base 36.
  return 36;
}

// Converts a value by the number rules of the buffer size, taken modulo
// 2^64.
bool Convertlongnumber(const char* text, size_t len, uint64_t& value) {
  size_t i = 0;
  while (i < len && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < len && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == len) return false;
  uint64_t base = 10;
  if (text[i] == '$') {
    base = 16;
    ++i;
  } else if (Digitvalue(text[i]) >= 10) {
    return false;
  }
  // Digits of the base; a decimal run may turn out to be a base before "#".
  size_t start = i;
  uint64_t v = 0;
  // Kept apart from v because v wraps: 18446744073709551632 leaves 16 in v and would pass for a
  // base.
  uint32_t small = 0;  // the run's value, held at 37 once it is above 36
  while (i < len && Digitvalue(text[i]) < base) {
    uint32_t d = Digitvalue(text[i]);
    v = v * base + d;
    small = small * 10 + d;
    // Holding at 37 keeps small from overflowing however long the run is, and still marks it as
    // too large.
    if (small > 36) small = 37;
    ++i;
  }
  if (i == start) return false;
  // The run just read was the base: "16#ff" gives small 16, then v restarts at 0 and ends at 255.
  // After "$" the base is 16, so a "#" there is left over and fails the length test below.
  if (base == 10 && i < len && text[i] == '#') {
    if (small < 2 || small > 36) return false;
    base = small;
    ++i;
    start = i;
    v = 0;
    while (i < len && Digitvalue(text[i]) < base) {
      v = v * base + Digitvalue(text[i]);
      ++i;
    }
    if (i == start) return false;
  }
  if (i != len) return false;
  // The sign applies to the finished value, after any base: "-16#10" is 2^64 - 16.
  value = negative ? 0u - v : v;
  return true;
}

#if defined(__clang__)
// clang defines __GNUC__ as well, so it has to be tested first.
#define TAVRI_COMPILER "clang " __clang_version__
#elif defined(__GNUC__)
#define TAVRI_COMPILER "g++ " __VERSION__
#else
#define TAVRI_COMPILER "an unknown compiler"
#endif

}  // namespace

// The defaults named here are plain text, not read from Settings; a changed default must be
// changed here too.
const char Helpscreen[] =
    "tavri [ -i file  | --inputFile file  ] - specify file name, default is input\n"
    "      [ -o file  | --outputFile file ] - specify file name, default is output\n"
    "      [ -r file  | --rulesFile file  ] - specify file name, default is rules\n"
    "\n"
    "      [ -bs size | --bufferSize size ] - specify buffer size, default is 32768\n"
    "\n"
    "      [ -ns      | --noSort          ] - don't sort rules, not recommended\n"
    "      [ -nc      | --noCheck         ] - don't check rules for multiple use of\n"
    "                                         equal priority etc, not recommended\n"
    "\n"
    "      [ -a       | --about           ] - show some info about tavri\n"
    "      [ -h       | --help            ] - show this help screen\n";

// The text lives in one static buffer, so the next call overwrites what an earlier one returned.
const char* Aboutscreenfor(const char* firstline) {
  static char text[1024];  // the values below are far shorter
  // Lines 3 to 5: two blanks, the label padded to 17 columns, the value.
  text[0] = '\0';
  std::strncat(text, firstline, 300);
  std::strcat(text, "\n\n");
  auto line = [](const char* label, const char* value) {
    char pad[18];
    size_t n = 2 + std::strlen(label);
    std::memset(pad, ' ', sizeof pad);
    std::strcat(text, "  ");
    std::strcat(text, label);
    // Cuts the blanks to what the label lacks: "written by" gives n = 12 and 5 blanks. A label too
    // long for the column still gets one.
    pad[n < 17 ? 17 - n : 1] = '\0';
    std::strcat(text, pad);
    std::strncat(text, value, 160);
    std::strcat(text, "\n");
  };
  line("compiled for", TAVRI_PLATFORM);
  line("compiled with", TAVRI_COMPILER);
  line("written by", Authorline);
  return text;
}

const char* Aboutscreen() {
  return Aboutscreenfor("tavri 0.0.89 beta - an interpreter for Markov algorithms");
}

[[noreturn]] void Parametererror(const char* arg) {
  const Bytestring items[] = {
      {"error evaluating parameter \"", 28}, {arg, std::strlen(arg)}, {"\", halting", 10}};
  Haltwithmessage(items, 3, 1);
}

// Arithmetic modulo 2^64 leaves the value modulo 2^32 exactly as 32-bit
// arithmetic would.
bool Convertnumber(const char* text, size_t len, uint32_t& value) {
  uint64_t v;
  if (!Convertlongnumber(text, len, v)) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// Keeps the pointer without copying, so argv must outlive Evaluateparams.
void Setarguments(int argc, char** argv) {
  Argcnt = argc > 0 ? argc - 1 : 0;
  Argvec = argv;
  Invocationname = argc > 0 && argv[0] != nullptr ? argv[0] : "";
}

void Evaluateparams() {
  Settingsrecord& s = Settings;
  for (int i = 1; i <= Argcnt; ++i) {
    const char* arg = Argvec[i];
    Option which = Matchoption(arg);
    switch (which) {
      case Option::Inputfile:
      case Option::Outputfile:
      case Option::Rulesfile: {
        ++i;
        // The value is taken unseen, even if it looks like an option: "-i -h" names the file "-h".
        // With no argument left, the name is empty.
        const char* v = i <= Argcnt ? Argvec[i] : "";
        Bytestring name = {v, std::strlen(v)};
        if (which == Option::Inputfile) s.Inputfilename = name;
        else if (which == Option::Outputfile) s.Outputfilename = name;
        else s.Rulefilename = name;
        break;
      }
      case Option::Buffersize: {
        ++i;
        const char* v = i <= Argcnt ? Argvec[i] : "";
        uint32_t n;
        // A missing size arrives as an empty text, which Convertnumber refuses.
        if (!Convertnumber(v, std::strlen(v), n)) Parametererror(v);
        // At least 16, tested after the wrap modulo 2^32: 4294967296 becomes 0 and then 16, while
        // "-1" becomes 4294967295.
        s.Chbufelmnum = n < 16 ? 16 : n;
        break;
      }
      case Option::Nosort: s.Issort = false; break;
      case Option::Nocheck: s.Ischeck = false; break;
      case Option::About: {
        const char* text = Aboutscreen();
        Writescreen(text, std::strlen(text));
        Normalend();
      }
      case Option::Help: Writescreen(Helpscreen, std::strlen(Helpscreen)); Normalend();
      case Option::None: Parametererror(arg);
    }
  }
}

}  // namespace driver
