// tavri-lint: checks rule files of tavri and reports, in the form of
// compilers and linters, where and why a file fails in tavri or is likely
// not meant as written.
#include "driver/diagnostics.h"
#include "driver/settings.h"
#include "lint/filecheck.h"
#include "lint/lintrun.h"
#include "lint/lintsettings.h"

int main(int argc, char** argv) {
  driver::Invocationname = argc > 0 ? argv[0] : "";
  // A file that cannot be read is reported and the next one is checked; a
  // failure to write a screen, a message or the diagnostics ends the run.
  driver::Runerrorhook = lint::Throwrunfailed;
  try {
    lint::Evaluatelintparams(argc, argv);
    return lint::Lintfiles();
  } catch (const lint::Runfailed&) {
    return 2;
  }
}
