// The command line of tavri-lint: its switches, the files to check, and
// the help and about screens.
#ifndef TAVRI_LINT_LINTSETTINGS_H_
#define TAVRI_LINT_LINTSETTINGS_H_

#include <vector>

namespace lint {

struct Lintsettingsrecord {
  bool Iscaret;                    // the source line and a caret under each diagnostic
  bool Isjson;                     // JSON Lines instead of the text form
  bool Iscases;                    // the files are cases files of tavri-test
  std::vector<const char*> Files;  // as given; none means standard input
};

extern Lintsettingsrecord Lintsettings;

// Evaluates the arguments after the program's name as every companion does
// (text/commandline.h): sets Lintsettings and, for -bs, -ns and -nc,
// driver::Settings as tavri does. Ends the process after a screen (status
// 0) or at a bad argument (status 2).
void Evaluatelintparams(int argc, char** argv);

// The fixed texts of the two screens.
extern const char Linthelpscreen[];
extern const char Lintaboutscreen[];

}  // namespace lint

#endif  // TAVRI_LINT_LINTSETTINGS_H_
