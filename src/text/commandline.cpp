/*
 * Walks the arguments once from left to right and acts on each as it is met. The options shared by
 * the companions go straight into driver::Settings or show a screen; other options are looked up
 * in the caller's table, and they and the operands are handed to its callbacks. The index of the
 * current argument is passed by reference, so that taking a value also steps over it. Errors and
 * screens end the program from inside the walk.
 */
#include "text/commandline.h"

#include <cstring>

#include "driver/diagnostics.h"
#include "driver/options.h"
#include "driver/settings.h"
#include "text/numberarg.h"

namespace text {

namespace {

// The options every companion has.
enum class Commonoption : uint8_t { Buffersize, Nosort, Nocheck, About, Help };

struct Commonform {
  const char* Shortform;
  const char* Longform;
  Commonoption Which;
};

constexpr Commonform Commonforms[] = {
    {"-bs", "--bufferSize", Commonoption::Buffersize},
    {"-ns", "--noSort", Commonoption::Nosort},
    {"-nc", "--noCheck", Commonoption::Nocheck},
    {"-a", "--about", Commonoption::About},
    {"-h", "--help", Commonoption::Help},
};

bool Isform(const char* arg, const char* form) {
  // A form may be null, as for an option that has only a long one, and strcmp must not see it.
  return form != nullptr && std::strcmp(arg, form) == 0;
}

// The value of the option at argv[i]: the next argument, which i moves to.
const char* Valueof(int argc, char** argv, int& i) {
  if (i + 1 >= argc) Badargument({"option `", argv[i], "' needs a value (-h lists the options)"});
  return argv[++i];
}

// -bs: tavri's number forms and tavri's least size.
void Takebuffersize(const char* option, const char* v) {
  uint32_t n;
  if (!driver::Convertnumber(v, std::strlen(v), n)) {
    Badargument({option, " needs a size (decimal, $hex or base#digits), not `", v, "'"});
  }
  // Sizes below 16 are raised rather than refused: 0 and 15 both give 16.
  driver::Settings.Chbufelmnum = n < 16 ? 16 : n;
}

[[noreturn]] void Showscreen(const char* text) {
  driver::Writescreen(text, std::strlen(text));
  driver::Normalend();
}

// Takes argv[i] when it is one of the options every companion has.
bool Takecommon(const Commandline& line, int argc, char** argv, int& i) {
  const char* a = argv[i];
  for (const Commonform& o : Commonforms) {
    if (!Isform(a, o.Shortform) && !Isform(a, o.Longform)) continue;
    switch (o.Which) {
      case Commonoption::Buffersize: Takebuffersize(a, Valueof(argc, argv, i)); break;
      case Commonoption::Nosort: driver::Settings.Issort = false; break;
      case Commonoption::Nocheck: driver::Settings.Ischeck = false; break;
      // Showscreen never returns, so neither this case nor the next needs a break.
      case Commonoption::About: Showscreen(line.Abouttext);
      case Commonoption::Help: Showscreen(line.Helptext);
    }
    return true;
  }
  return false;
}

}  // namespace

void Badargument(std::initializer_list<std::string_view> pieces) {
  constexpr size_t Maxitems = 8;  // as many as one message holds
  driver::Bytestring items[Maxitems];
  size_t n = 0;
  items[n++] = {driver::Invocationname, std::strlen(driver::Invocationname)};
  items[n++] = {": ", 2};
  for (std::string_view p : pieces) {
    // The name and ": " take two of the eight items, so pieces after the sixth are dropped.
    if (n < Maxitems) items[n++] = {p.data(), p.size()};
  }
  driver::Haltwithmessage(items, n, Badargumentstatus);
}

uint64_t Takecount(const char* option, const char* value) {
  uint64_t n = 0;
  if (!Parsecount(value, n)) {
    Badargument({option, " needs a whole number of 0 or more, not `", value, "'"});
  }
  return n;
}

void Evaluatecommandline(const Commandline& line, int argc, char** argv) {
  bool isoptions = true;  // until "--"
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // A lone "-" and the empty argument count as operands, and so does a second "--", since
    // isoptions is false by then.
    if (!isoptions || a[0] != '-' || a[1] == '\0') {
      if (line.Takeoperand == nullptr) {
        Badargument({"unexpected argument `", a, "' (-h lists the options)"});
      }
      line.Takeoperand(a);
    } else if (std::strcmp(a, "--") == 0) {
      // Asked before the option tables, so that "--" itself never reaches them as an unknown
      // option.
      isoptions = false;
    } else if (!Takecommon(line, argc, argv, i)) {
      // The common options were tried first, so a row with the same form as one of them would
      // never be reached. A row equal to Optioncnt after the search means that none matched.
      size_t row = 0;
      while (row < line.Optioncnt && !Isform(a, line.Options[row].Shortform) &&
             !Isform(a, line.Options[row].Longform)) {
        ++row;
      }
      if (row == line.Optioncnt) Badargument({"unknown option `", a, "' (-h lists the options)"});
      // Valueof moves i to the value, so the loop goes on with the argument after it.
      line.Takeoption(row, a, line.Options[row].Isvalued ? Valueof(argc, argv, i) : nullptr);
    }
  }
}

}  // namespace text
