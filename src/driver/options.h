// Command-line options: the option table, the help and about screens and
// the parameter error. The companion programs read their command lines
// their own way (text/commandline.h), with tavri's number forms and its
// about screen's layout.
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

// The parameter error for arg: one line on standard error, status 1.
[[noreturn]] void Parametererror(const char* arg);

// Converts a buffer-size value: leading blanks, tabs and line feeds; an
// optional sign; decimal digits, "$" and hexadecimal digits, or a base from
// 2 to 36, "#" and digits of that base; nothing after. The value is taken
// modulo 2^32. Returns false when the text is not such a number.
bool Convertnumber(const char* text, size_t len, uint32_t& value);

// An about screen in tavri's layout: firstline, an empty line, and the
// lines naming the platform, the compiler and the authors.
const char* Aboutscreenfor(const char* firstline);

}  // namespace driver

#endif  // TAVRI_DRIVER_OPTIONS_H_
