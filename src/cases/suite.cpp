#include "cases/suite.h"

#include <unistd.h>

#include <cstring>

#include "cases/inputfile.h"
#include "cases/reportfile.h"
#include "cases/testsettings.h"
#include "driver/diagnostics.h"
#include "driver/requires.h"
#include "driver/settings.h"
#include "lint/errortext.h"
#include "lint/report.h"
#include "rules/ruleparser.h"
#include "rules/textplace.h"

namespace cases {

std::vector<Job> Jobs;

namespace {

// Where the cases and their file names live while the jobs point at them.
std::deque<std::vector<rules::Case>> Casetables;
// A deque's push_back leaves existing elements where they are; in a vector, growth would move them
// and the jobs' pointers would dangle.
std::deque<std::string> Filenames;

// Why a cases file cannot be used, when it can be read: it does not parse,
// or holds no case. Empty when it can be used.
std::string Parsetable(const std::string& name, const std::string& text) {
  Casetables.emplace_back();
  rules::Caseerror err;
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  if (!rules::Parsecases(t, text.size(), Casetables.back(), err)) {
    return lint::Diagnosticline(name, rules::Placeat(t, text.size(), err.Ofs),
                                lint::Severity::Error, lint::Caseserrortext(t, text.size(), err));
  }
  if (Casetables.back().empty()) {
    return std::string(driver::Invocationname) + ": cases file `" + name + "' holds no case";
  }
  return std::string();
}

// Reads a file of a folder; false with why when it is not a regular file
// or cannot be read.
bool Readfolderfile(const std::string& name, std::string& out, std::string& why) {
  return Catchfilefault([&] { return Readinputfile(name, false, out, why); }, why);
}

// The folder's name with one "/" before a file in it.
std::string Infolder(const char* dir, const char* file) {
  std::string s = dir;
  // Both "a" and "a/" give "a/rules".
  if (s.empty() || s.back() != '/') s += '/';
  return s + file;
}

bool Isfile(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The job of a folder: its rules against its input and expected, and its
// cases file's cases.
Job Folderjob(const char* dir) {
  Job job{Infolder(dir, "rules"), {}, {}, false, false, {}};
  Filenames.push_back(Infolder(dir, "input"));
  const std::string* file = &Filenames.back();
  std::string input, expected, why;
  const std::string expectedname = Infolder(dir, "expected");
  if (!Readfolderfile(*file, input, why) || !Readfolderfile(expectedname, expected, why)) {
    job.Isunusable = job.Iscasefault = true;
    job.Ruleerror = why;
  }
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
  c.Textofs = 0;
  Casetables.back().push_back(c);
  job.Cases.push_back({&Casetables.back().back(), file});
  Filenames.push_back(Infolder(dir, "cases"));
  const std::string& casesname = Filenames.back();
  if (job.Isunusable || !Isfile(casesname)) return job;
  std::string text;
  if (Readfolderfile(casesname, text, why)) why = Parsetable(casesname, text);
  if (!why.empty()) {
    job.Isunusable = job.Iscasefault = true;
    job.Ruleerror = why;
    return job;
  }
  for (const rules::Case& k : Casetables.back()) job.Cases.push_back({&k, &casesname});
  return job;
}

}  // namespace

void Gatherjobs() {
  Requires(driver::Runerrorhook == Haltsetupfault);
  const Testsettingsrecord& t = Testsettings;
  if (!t.Casefiles.empty()) {
    std::vector<Placedcase> all;
    for (const char* name : t.Casefiles) {
      Filenames.push_back(name);
      const std::string& kept = Filenames.back();
      std::string text, why;
      // A pipe is read to its end: the cases may come from a program.
      Readinputfile(kept, true, text, why);
      why = Parsetable(kept, text);
      if (!why.empty()) Endsetupfault(why.c_str());
      for (const rules::Case& c : Casetables.back()) all.push_back({&c, &kept});
    }
    for (const char* rules : t.Targets) Jobs.push_back(Job{rules, all, {}, false, false, {}});
    return;
  }
  for (const char* dir : t.Targets) Jobs.push_back(Folderjob(dir));
}

}  // namespace cases
