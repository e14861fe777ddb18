#include "cases/suite.h"

#include <unistd.h>

#include <cstring>

#include "cases/testsettings.h"
#include "driver/diagnostics.h"
#include "driver/requires.h"
#include "driver/settings.h"
#include "lint/report.h"
#include "rules/ruleparser.h"
#include "rules/textplace.h"

namespace cases {

std::vector<Job> Jobs;

namespace {

// Where the cases and their file names live while the jobs point at them.
std::deque<std::vector<rules::Case>> Casetables;
std::deque<std::string> Filenames;

// The whole file read as tavri reads a rule file (a pipe is read to its
// end); one that cannot be read ends the run as a fault of the set-up,
// after the report (Haltsetupfault).
std::string Readwhole(const std::string& name) {
  Filenames.push_back(name);
  const std::string& kept = Filenames.back();
  driver::Settings.Rulefilename = {kept.c_str(), kept.size()};
  Requires(driver::Runerrorhook == Haltsetupfault);
  rules::Loadruletext(true);
  std::string bytes(reinterpret_cast<const char*>(rules::Ruletext), rules::Ruletextsize);
  rules::Releaseruletext();
  return bytes;
}

const std::vector<rules::Case>& Readcasefile(const std::string& name) {
  const std::string text = Readwhole(name);
  Casetables.emplace_back();
  rules::Caseerror err;
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  if (!rules::Parsecases(t, text.size(), Casetables.back(), err)) {
    const std::string line = lint::Diagnosticline(name, rules::Placeat(t, text.size(), err.Ofs),
                                                  lint::Severity::Error, err.Text);
    driver::Haltwithmessage(line.c_str(), Setupfaultstatus);
  }
  return Casetables.back();
}

// The folder's name with one "/" before a file in it.
std::string Infolder(const char* dir, const char* file) {
  std::string s = dir;
  if (s.empty() || s.back() != '/') s += '/';
  return s + file;
}

bool Isfile(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

void Gatherjobs() {
  const Testsettingsrecord& t = Testsettings;
  if (!t.Casefiles.empty()) {
    std::vector<Placedcase> all;
    for (const char* name : t.Casefiles) {
      const std::vector<rules::Case>& table = Readcasefile(name);
      const std::string* file = &Filenames.back();
      for (const rules::Case& c : table) all.push_back({&c, file});
    }
    for (const char* rules : t.Targets) Jobs.push_back(Job{rules, all, {}, false, {}});
    return;
  }
  for (const char* dir : t.Targets) {
    Job job{Infolder(dir, "rules"), {}, {}, false, {}};
    const std::string inputname = Infolder(dir, "input");
    const std::string input = Readwhole(inputname);
    const std::string* file = &Filenames.back();
    const std::string expected = Readwhole(Infolder(dir, "expected"));
    Casetables.emplace_back();
    rules::Case c;
    c.Line = 1;
    c.Ordinal = 1;
    c.Isnamed = true;
    c.Name = "input";
    c.Word = input;
    c.Kind = rules::Expectkind::Word;
    c.Expected = expected;
    c.Haslimit = false;
    c.Limit = 0;
    Casetables.back().push_back(c);
    job.Cases.push_back({&Casetables.back().back(), file});
    const std::string casesname = Infolder(dir, "cases");
    if (Isfile(casesname)) {
      const std::vector<rules::Case>& table = Readcasefile(casesname);
      const std::string* cfile = &Filenames.back();
      for (const rules::Case& k : table) job.Cases.push_back({&k, cfile});
    }
    Jobs.push_back(std::move(job));
  }
}

}  // namespace cases
