// Runjobs (jobpool.h) for a build that cannot start processes, the
// WebAssembly one: each job runs in the program itself, one after the
// other, the rule list and the core's word side reset between two rule
// files. The results are those a child makes (jobcase.h). A case that ends
// the process (out of memory) ends the whole run here, with tavri's report.
#include <string>

#include "cases/caserun.h"
#include "cases/jobcase.h"
#include "cases/jobpool.h"
#include "rules/rulelist.h"

namespace cases {

void Runjobs(std::vector<Job>& jobs, uint64_t /*jobcnt*/, void (*done)(const Job& job)) {
  bool isloaded = false;  // a rule file was loaded before
  for (Job& job : jobs) {
    Clearresults(job);
    if (!job.Cases.empty()) {
      if (isloaded) {
        Resetcore();
        rules::Resetrulelist();
      }
      isloaded = true;
      std::string why;
      if (Loadjobrules(job.Rulefile.c_str(), why)) {
        for (size_t i = 0; i < job.Cases.size(); ++i)
          job.Results[i] = Judgecase(*job.Cases[i].Item);
      } else {
        job.Isunusable = true;
        job.Ruleerror = why;
      }
    }
    done(job);
  }
}

}  // namespace cases
