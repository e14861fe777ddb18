// Command-line options: the option table, the help and about screens and
// the parameter error. Companion programs share the table, its matching and
// the number conversion, and add options of their own.
#ifndef TAVRI_DRIVER_OPTIONS_H_
#define TAVRI_DRIVER_OPTIONS_H_

#include <cstddef>
#include <cstdint>

namespace driver {

// Keeps the process's argument vector for Evaluateparams and takes the
// invocation name from it. Called once by the entry point.
void Setarguments(int argc, char** argv);

// First phase of a run: walks the arguments from the first to the last and
// sets the settings they name; ends the run after a screen (status 0) or on
// an argument it cannot use (status 1).
void Evaluateparams();

// An option of a companion program, matched after tavri's own forms, byte
// for byte like them.
struct Extraoption {
  const char* Shortform;  // null when the option has only the long form
  const char* Longform;
  bool Isvalued;  // takes the next argument as its value
};

// What a program's option evaluation is made of besides tavri's table.
struct Optionset {
  const Extraoption* Extras;
  size_t Extracnt;
  const char* Helptext;        // the help screen, whole
  const char* (*Abouttext)();  // the about screen, whole
  // Called for an extra option with its row in Extras and its value: the
  // next argument, "" when there is none, null for an option without one.
  void (*Takeextra)(size_t row, const char* value);
};

// Evaluateparams with the extras, screens and handler of set. The rows of
// tavri's table keep their meaning.
void Evaluateparamsfor(const Optionset& set);

// The parameter error for arg: one line on standard error, status 1.
[[noreturn]] void Parametererror(const char* arg);

// Converts a value by the number rules of the buffer size (see
// Convertnumber), taken modulo 2^64. Returns false when the text is not
// such a number.
bool Convertlongnumber(const char* text, size_t len, uint64_t& value);

// An about screen in tavri's layout: firstline, an empty line, and the
// lines naming the platform, the compiler and the authors.
const char* Aboutscreenfor(const char* firstline);

}  // namespace driver

#endif  // TAVRI_DRIVER_OPTIONS_H_
