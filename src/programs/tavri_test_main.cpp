// tavri-test: checks rule files against tables of cases, each case run by
// the core of tavri under a step limit, a length limit and a loop guard,
// each rule file in a child process of its own.
#include "cases/suite.h"
#include "cases/testreport.h"
#include "cases/testsettings.h"
#include "driver/diagnostics.h"
#include "driver/options.h"

int main(int argc, char** argv) {
  driver::Setarguments(argc, argv);
  // A file or stream that fails, the report and standard output included,
  // is reported as tavri reports it, with status 2.
  driver::Runerrorhook = cases::Haltsetupfault;
  cases::Evaluatetestparams(argc, argv);
  cases::Gatherjobs();
  cases::Checkall();
}
