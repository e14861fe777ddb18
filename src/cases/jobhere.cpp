// Runjobs (jobpool.h) for a build that cannot start processes, the
// WebAssembly one: each job runs in the program itself, one after the
// other, the rule list and the core's word side reset between two rule
// files. The rule file is loaded and each case run and judged by what the
// child of the other builds runs (jobcase.h, caserun.h), so the results,
// and the report made of them, are the same. A rule file that cannot be
// read costs only itself, as a child's would; a case that ends the process
// (out of memory) ends the whole run here, with tavri's report. There is
// no CPU time or memory limit of a case (--time-limit, --max-memory) here:
// nothing outside the run can stop it.
#include <string>

#include "cases/caserun.h"
#include "cases/inputfile.h"
#include "cases/jobcase.h"
#include "cases/jobpool.h"
#include "cases/testsettings.h"
#include "rules/rulelist.h"

namespace cases {

void Runjobs(std::vector<Job>& jobs, uint64_t /*jobcnt*/, void (*done)(const Job& job)) {
  const Testsettingsrecord& t = Testsettings;
  bool isloaded = false;  // a rule file was loaded before
  for (Job& job : jobs) {
    job.Results.assign(job.Cases.size(), Notrunresult());
    if (!job.Iscasefault) job.Isunusable = false;
    if (!job.Cases.empty() && !job.Isunusable) {
      if (isloaded) {
        Resetcore();
        rules::Resetrulelist();
      }
      isloaded = true;
      std::string why;
      // A rule file that cannot be read costs only itself.
      if (Catchfilefault([&] { return Loadjobrules(job.Rulefile, why); }, why)) {
        for (size_t i = 0; i < job.Cases.size(); ++i)
          job.Results[i] = Checkcase(*job.Cases[i].Item, t.Steplimit, t.Lengthlimit);
      } else {
        job.Isunusable = true;
        job.Ruleerror = why;
      }
    }
    done(job);
    std::vector<Caseresult>().swap(job.Results);
  }
}

}  // namespace cases
