// tavri-test: checks rule files against tables of cases, each case run by
// the core of tavri under a step limit, a length limit and a loop guard,
// each rule file in a child process of its own.
#include <new>
#include <string>

#include "cases/reportfile.h"
#include "cases/suite.h"
#include "cases/testreport.h"
#include "cases/testsettings.h"
#include "driver/diagnostics.h"
#include "driver/options.h"
#include "driver/settings.h"

namespace {

// Memory that runs out outside the core's heap is a fault of the set-up,
// as it is inside (driver::Outofheapstatus).
void Endoutofmemory() {
  const std::string line = std::string(driver::Invocationname) + ": out of memory";
  cases::Endsetupfault(line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  driver::Setarguments(argc, argv);
  // A file or stream that fails, the report and standard output included,
  // is reported as tavri reports it, with status 2; so is memory that runs
  // out.
  driver::Runerrorhook = cases::Haltsetupfault;
  driver::Outofheapstatus = cases::Setupfaultstatus;
  std::set_new_handler(Endoutofmemory);
  cases::Evaluatetestparams(argc, argv);
  cases::Checkreportfile();
  cases::Gatherjobs();
  cases::Checkall();
}
