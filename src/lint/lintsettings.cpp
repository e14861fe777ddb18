/*
 * Holds the settings of tavri-lint and fills them from the command line. Options shared with tavri
 * go to driver::Settings and the UTF-8 choice to the text module, where the code that uses them
 * looks; the rest go to Lintsettings. Arguments must be evaluated before Lintfiles runs, because
 * it takes its files and mode from there.
 */
#include "lint/lintsettings.h"

#include <cstring>

#include "driver/diagnostics.h"
#include "driver/settings.h"
#include "text/wordtext.h"

namespace lint {

Lintsettingsrecord Lintsettings = {true, false, false, {}};

// An array rather than a pointer, so that sizeof gives its length when it is written; the 1 taken
// off there is the closing NUL.
const char Linthelpscreen[] =
    "tavri-lint [ options ] [ file ... ] - check rule files of tavri; no file\n"
    "                                      or - reads standard input\n"
    "\n"
    "      [ -ns | --noSort  ] - check the rules in file order, as tavri -ns\n"
    "      [ -nc | --noCheck ] - leave out the checks that tavri -nc leaves out\n"
    "      [ --no-caret      ] - no source line and caret under a diagnostic\n"
    "      [ --json          ] - diagnostics as JSON Lines\n"
    "      [ --utf8          ] - show UTF-8 in source lines as text, not as #N\n"
    "      [ --no-utf8       ] - show it as #N (default: by the locale)\n"
    "      [ --cases         ] - the files are cases files of tavri-test\n"
    "      [ --              ] - every argument after it is a file\n"
    "\n"
    "      [ -a  | --about   ] - show some info about tavri-lint\n"
    "      [ -h  | --help    ] - show this help screen\n"
    "\n"
    "exit status: 0 nothing reported, 1 warnings only, 2 an error, a file that\n"
    "cannot be read or a bad argument\n";

const char Lintaboutscreen[] =
    "tavri-lint " TAVRI_VERSION
    " - a checker for the rule files of tavri\n"
    "\n"
    "  reads rule files with the parser of tavri " TAVRI_VERSION
    ", orders and checks\n"
    "  the rules as it does, and reports where and why a file fails or is\n"
    "  likely not meant as written\n";

namespace {

// The lengths 18 and 24 are counted by hand and must follow any change to their texts. The last
// argument, 2, agrees with the exit status the help screen gives for a bad argument.
[[noreturn]] void Badargument(const char* arg) {
  const driver::Bytestring items[] = {{driver::Invocationname, std::strlen(driver::Invocationname)},
                                      {": unknown option `", 18},
                                      {arg, std::strlen(arg)},
                                      {"' (-h lists the options)", 24}};
  driver::Haltwithmessage(items, 4, 2);
}

bool Is(const char* arg, const char* form) { return std::strcmp(arg, form) == 0; }

}  // namespace

// Options and files may be mixed, and an option holds for every file wherever it stands. Arguments
// are judged from left to right, so `--bogus -h` ends with the message about the unknown option,
// not with the help screen.
void Evaluatelintparams(int argc, char** argv) {
  // UTF-8 is shown as text when the locale's character set is UTF-8,
  // unless an option says otherwise (the last one counts).
  text::Isutf8text = text::Islocaleutf8();
  bool isoptions = true;  // until "--"
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // A lone "-" and an empty argument count as files, both meaning standard input. With `-ns a --
    // --json` the files are `a` and `--json`, and JSON stays off.
    if (!isoptions || a[0] != '-' || Is(a, "-")) {
      // Only the pointer is kept, so the argv strings must outlive the run.
      Lintsettings.Files.push_back(a);
    } else if (Is(a, "--")) {
      isoptions = false;
    } else if (Is(a, "-ns") || Is(a, "--noSort")) {
      driver::Settings.Issort = false;
    } else if (Is(a, "-nc") || Is(a, "--noCheck")) {
      driver::Settings.Ischeck = false;
    } else if (Is(a, "--no-caret")) {
      Lintsettings.Iscaret = false;
    } else if (Is(a, "--json")) {
      Lintsettings.Isjson = true;
    } else if (Is(a, "--utf8")) {
      text::Isutf8text = true;
    } else if (Is(a, "--no-utf8")) {
      text::Isutf8text = false;
    } else if (Is(a, "--cases")) {
      Lintsettings.Iscases = true;
    } else if (Is(a, "-a") || Is(a, "--about")) {
      driver::Writescreen(Lintaboutscreen, sizeof Lintaboutscreen - 1);
      driver::Normalend();
    } else if (Is(a, "-h") || Is(a, "--help")) {
      driver::Writescreen(Linthelpscreen, sizeof Linthelpscreen - 1);
      driver::Normalend();
    } else {
      Badargument(a);
    }
  }
}

}  // namespace lint
