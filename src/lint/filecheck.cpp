#include "lint/filecheck.h"

#include <map>
#include <string>

#include "driver/diagnostics.h"
#include "driver/requires.h"
#include "driver/settings.h"
#include "lint/diaglist.h"
#include "lint/errortext.h"
#include "lint/parsewatch.h"
#include "lint/rulechecks.h"
#include "lint/textplace.h"
#include "lint/textwarnings.h"
#include "rules/casefile.h"
#include "rules/rulelist.h"
#include "rules/ruleorder.h"
#include "rules/ruleparser.h"
#include "text/textbuf.h"
#include "text/wordtext.h"

namespace lint {

namespace {

// Gives back the rule list however its check ends: the final list, or what
// a parse built before an error (the head sentinel first); either way the
// records are linked up to a null link.
struct Listscope {
  bool Iskept = false;  // the final list stays, the text having no error
  ~Listscope() {
    if (!Iskept) rules::Releaserulelist();
  }
};

}  // namespace

void Throwrunfailed() { throw Runfailed{}; }

void Checkloadedtext(bool iswarnings, bool iskeeplist) {
  Cleardiagnostics();
  Forgetlines();
  bool isnorule = false;
  {
    Listscope scope;
    if (Parsewatched()) {
      if (driver::Settings.Issort) rules::Sortrules();
      rules::Releasesentinels();
      isnorule = rules::Fstruleptr == nullptr;
      Checkfinallist(iswarnings);
      scope.Iskept = iskeeplist && !Haserror();
    } else {
      const rules::Parsestop& stop = Parsed.Stop;
      Adddiagnostic(stop.Position - 1, Severity::Error, Syntaxerrortext(stop));
    }
  }
  if (iswarnings) Checktextwarnings();
  // A text without a rule that nothing else explains (a rule lost to a
  // comment, a disabled rule) is most likely a file left empty.
  if (iswarnings && isnorule && Diaglist.empty()) {
    Adddiagnostic(0, Severity::Warning,
                  "the file holds no rule: tavri applies none, and every word is its own result");
  }
  Sortdiagnostics();
}

namespace {

// The syntax error of a cases text, or a warning for each case that has
// the name of one before it.
void Checkloadedcases() {
  Cleardiagnostics();
  Forgetlines();
  std::vector<rules::Case> table;
  rules::Caseerror err;
  if (!rules::Parsecases(rules::Ruletext, rules::Ruletextsize, table, err)) {
    Adddiagnostic(err.Ofs, Severity::Error,
                  Caseserrortext(rules::Ruletext, rules::Ruletextsize, err));
    return;
  }
  std::map<std::string, uint64_t> firstofs;  // a name, and the case that had it first
  for (const rules::Case& c : table) {
    const auto [first, isnew] = firstofs.emplace(c.Name, c.Textofs);
    if (isnew) continue;
    text::Textbuf name;
    bool aftercode = false;
    text::Appendbytetext(name, reinterpret_cast<const uint8_t*>(c.Name.data()), c.Name.size(),
                         aftercode);
    Adddiagnostic(c.Textofs, Severity::Warning,
                  "case name `" + std::string(name.Data(), name.Len()) +
                      "` given again: the case at " + Placetext(first->second) +
                      " has it too, and the report tells the two apart by their lines only");
    name.Release();
  }
  Sortdiagnostics();
}

// Loads the file and checks it with check; see Checkrulefile.
bool Checkfile(const char* name, size_t len, void (*check)()) {
  Requires(driver::Runerrorhook == Throwrunfailed);
  driver::Settings.Rulefilename = {name, len};
  try {
    rules::Loadruletext(true);
    check();
  } catch (const Runfailed&) {
    rules::Releaseruletext();
    Cleardiagnostics();
    Forgetlines();
    return false;
  }
  return true;
}

}  // namespace

bool Checkrulefile(const char* name, size_t len) {
  return Checkfile(name, len, [] { Checkloadedtext(); });
}

bool Checkcasesfile(const char* name, size_t len) { return Checkfile(name, len, Checkloadedcases); }

}  // namespace lint
