/*
 * Runs the check over the files one at a time: load and check, fold the levels into the exit
 * status, write the report, then drop the text, line index and diagnostics. All of these are
 * process-wide, so one file must be finished before the next is loaded.
 */
#include "lint/lintrun.h"

#include <cstring>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/requires.h"
#include "lint/diaglist.h"
#include "lint/filecheck.h"
#include "lint/lint_testing.h"
#include "lint/lintsettings.h"
#include "lint/parsewatch.h"
#include "lint/report.h"
#include "lint/textplace.h"
#include "rules/ruleparser.h"

namespace lint {

std::string Displayname(const char* name) {
  if (name[0] == '\0' || std::strcmp(name, "-") == 0) return "<stdin>";
  return name;
}

int Lintfiles() {
  Requires(driver::Runerrorhook == Throwrunfailed);
  // A copy, so that the "-" added below does not get into the settings.
  std::vector<const char*> files = Lintsettings.Files;
  if (files.empty()) files.push_back("-");
  int status = 0;
  for (const char* name : files) {
    const bool isread = Lintsettings.Iscases ? Checkcasesfile(name, std::strlen(name))
                                             : Checkrulefile(name, std::strlen(name));
    if (!isread) {
      status = 2;
      continue;
    }
    for (const Diagnostic& d : Diaglist) {
      // The status only rises: a warning, an unreadable file and a faultless file give 1, 2, 2.
      int s = d.Level == Severity::Error ? 2 : 1;
      if (s > status) status = s;
    }
    Writereport(Displayname(name));
    rules::Releaseruletext();
    Forgetlines();
    Cleardiagnostics();
  }
  return status;
}

void Resetlint() {
  // These values must match the initial ones in lintsettings.cpp.
  Lintsettings = {true, false, false, {}};
  Cleardiagnostics();
  Forgetlines();
  Parsed = Parserecord{};
}

}  // namespace lint
