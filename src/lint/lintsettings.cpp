/*
 * Turns the command line into the switches and file list that the rest of the linter reads. The
 * option table, the two screens and two callbacks are handed to the shared command line evaluator,
 * and the callbacks write what it finds into process-wide state. That state is not cleared first,
 * so a second evaluation in one process adds to the files and switches of the one before.
 */
#include "lint/lintsettings.h"

#include "text/commandline.h"
#include "text/wordtext.h"

namespace lint {

// Filled by position, so the values must follow the field order of the record: caret on, JSON off,
// cases off, no files.
Lintsettingsrecord Lintsettings = {true, false, false, {}};

const char Linthelpscreen[] =
    "tavri-lint [ options ] [ file ... ] - check rule files of tavri; no file\n"
    "                                      or - reads standard input\n"
    "\n"
    "      [ -ns      | --noSort          ] - the rules in file order, as tavri -ns\n"
    "      [ -nc      | --noCheck         ] - leave out what tavri -nc leaves out\n"
    "      [ -bs size | --bufferSize size ] - as in tavri\n"
    "      [ --no-caret                   ] - no source line and caret\n"
    "      [ --json                       ] - diagnostics as JSON Lines\n"
    "      [ --utf8                       ] - UTF-8 in source lines as text, not #N\n"
    "      [ --no-utf8                    ] - UTF-8 as #N (default: by the locale)\n"
    "      [ --cases                      ] - the files are tavri-test's cases files\n"
    "      [ --                           ] - every argument after it is a file\n"
    "\n"
    "      [ -a       | --about           ] - show some info about tavri-lint\n"
    "      [ -h       | --help            ] - show this help screen\n"
    "\n"
    "exit status: 0 nothing reported, 1 warnings only, 2 an error, a file that\n"
    "cannot be read or a bad argument\n";

// The version is joined in as an adjacent literal, so TAVRI_VERSION must be a string literal
// macro.
const char Lintaboutscreen[] =
    "tavri-lint " TAVRI_VERSION
    " - a checker for the rule files of tavri\n"
    "\n"
    "  reads rule files with the parser of tavri " TAVRI_VERSION
    ", orders and checks\n"
    "  the rules as it does, and reports where and why a file fails or is\n"
    "  likely not meant as written\n";

namespace {

// Each value is the index of its row in Options, so both must change together: "--utf8" is row 2,
// hence Utf8row.
enum Optionrow : size_t { Nocaretrow, Jsonrow, Utf8row, Noutf8row, Casesrow };

// Besides those every companion has (text/commandline.h).
constexpr text::Companionoption Options[] = {
    {nullptr, "--no-caret", false}, {nullptr, "--json", false},  {nullptr, "--utf8", false},
    {nullptr, "--no-utf8", false},  {nullptr, "--cases", false},
};

void Takeoption(size_t row, const char*, const char*) {
  switch (row) {
    case Nocaretrow: Lintsettings.Iscaret = false; break;
    // Iscaret may stay true here: the JSON form returns before it is looked at.
    case Jsonrow: Lintsettings.Isjson = true; break;
    case Utf8row: text::Isutf8text = true; break;
    case Noutf8row: text::Isutf8text = false; break;
    case Casesrow: Lintsettings.Iscases = true; break;
  }
}

// Keeps the pointer, not a copy, so the argument strings must outlive Files.
void Takefile(const char* name) { Lintsettings.Files.push_back(name); }

}  // namespace

void Evaluatelintparams(int argc, char** argv) {
  static const text::Commandline line = {Options,        sizeof Options / sizeof Options[0],
                                         Linthelpscreen, Lintaboutscreen,
                                         Takeoption,     Takefile};
  // UTF-8 is shown as text when the locale's character set is UTF-8,
  // unless an option says otherwise (the last one counts).
  text::Isutf8text = text::Islocaleutf8();
  // Must follow the locale default above, which would otherwise overwrite --utf8 or --no-utf8.
  text::Evaluatecommandline(line, argc, argv);
}

}  // namespace lint
