#include "cases/jobcase.h"

#include "cases/inputfile.h"
#include "lint/diaglist.h"
#include "lint/filecheck.h"
#include "lint/report.h"
#include "lint/textplace.h"
#include "rules/ruleparser.h"

namespace cases {

namespace {

// The text of the rule file loaded last, lent to the rule phase.
std::string Ruletextkept;

// Why the rules cannot be used, on one line whatever the name holds.
void Makeoneline(std::string& why) {
  for (char& c : why) {
    if (c == '\n' || c == '\r') c = ' ';
  }
}

}  // namespace

bool Loadjobrules(const std::string& name, std::string& why) {
  if (!Readinputfile(name, false, Ruletextkept, why)) {
    Makeoneline(why);
    return false;
  }
  rules::Ruletext = reinterpret_cast<uint8_t*>(Ruletextkept.data());
  rules::Ruletextsize = Ruletextkept.size();
  // The errors alone, whether tavri takes the rules; the list the check
  // made is the final one then.
  lint::Checkloadedtext(false, true);
  for (const lint::Diagnostic& d : lint::Diaglist) {
    if (d.Level != lint::Severity::Error) continue;
    why = lint::Diagnosticline(name.c_str(), lint::Placeof(d.Ofs), d.Level,
                               lint::Diagnostictext(d));
    Makeoneline(why);
    return false;
  }
  return true;
}

}  // namespace cases
