// tavri-test: checks rule files against tables of cases, each case run by
// the core of tavri under a step limit, a length limit and a loop guard,
// each rule file in a child process of its own.
#include "cases/suite.h"
#include "cases/testreport.h"
#include "cases/testsettings.h"
#include "driver/options.h"

int main(int argc, char** argv) {
  driver::Setarguments(argc, argv);
  cases::Evaluatetestparams(argc, argv);
  cases::Gatherjobs();
  cases::Checkall();
}
