// The command lines of the companions (tavri-trace, tavri-lint, tavri-test):
// one way to read options, their values and the other arguments, and one
// form for every bad argument. tavri's own command line keeps its form
// (driver/options.h).
//
// - An argument that begins with "-", other than "-" itself, is an option,
//   up to the argument "--": every argument after it is an operand (a file,
//   a folder). An option matches its short or its long form byte for byte.
// - An option that takes a value takes the next argument, whatever it looks
//   like; an option given as the last argument has none, which is a bad
//   argument (an empty value is given as the empty argument).
// - Every companion has tavri's -bs/--bufferSize (in tavri's forms of a
//   number), -ns/--noSort and -nc/--noCheck, and -a/--about and -h/--help:
//   a screen on standard output and the end, status 0, whatever follows.
// - A bad argument ends the program with one line on standard error,
//   "PROGRAM: WHAT", PROGRAM the name it was started under, and status 2;
//   the arguments are looked at from the first on, and the first bad one
//   is the one reported.
#ifndef TAVRI_TEXT_COMMANDLINE_H_
#define TAVRI_TEXT_COMMANDLINE_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace text {

// The status of a bad argument.
constexpr int Badargumentstatus = 2;

// An option of a program's own, besides those every companion has.
struct Companionoption {
  const char* Shortform;  // null when it has only the long form
  const char* Longform;
  bool Isvalued;  // takes the next argument as its value
};

struct Commandline {
  const Companionoption* Options;
  size_t Optioncnt;
  const char* Helptext;  // the screens, whole
  const char* Abouttext;
  // Called for each of Options in the order of the arguments, with its
  // row, the option as it was written and its value (null for an option
  // without one).
  void (*Takeoption)(size_t row, const char* option, const char* value);
  // Called for each operand; null for a program that takes none, for which
  // one is a bad argument.
  void (*Takeoperand)(const char* arg);
};

// Reads the arguments after the program's name (argv[1] to argv[argc - 1])
// as line says; ends the program after a screen or at a bad argument.
void Evaluatecommandline(const Commandline& line, int argc, char** argv);

// The bad argument: the program's name, ": " and the pieces, one line on
// standard error, status 2.
[[noreturn]] void Badargument(std::initializer_list<std::string_view> pieces);

// The value of a count option (a step limit, a width): decimal digits only,
// at most 2^64 - 1; anything else is the bad argument "OPTION needs a whole
// number of 0 or more, not `VALUE'".
uint64_t Takecount(const char* option, const char* value);

}  // namespace text

#endif  // TAVRI_TEXT_COMMANDLINE_H_
