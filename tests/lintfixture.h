// Helpers for tests of tavri-lint: check a text in memory and render the
// diagnostics as the program writes them.
#ifndef TAVRI_TESTS_LINTFIXTURE_H_
#define TAVRI_TESTS_LINTFIXTURE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "lint/diaglist.h"
#include "lint/filecheck.h"
#include "lint/lint_testing.h"
#include "lint/lintsettings.h"
#include "lint/report.h"
#include "rules/ruleparser.h"
#include "testutil.h"
#include "text/wordtext.h"

namespace testutil {

struct Lintoptions {
  bool Issort = true;
  bool Ischeck = true;
  bool Iscaret = false;
  bool Isjson = false;
  bool Isutf8 = false;  // UTF-8 in source lines as text
};

// Holds a text as the loaded rule text while it is checked.
class Loadedtext {
 public:
  explicit Loadedtext(const std::string& text) : bytes_(text.begin(), text.end()) {
    rules::Ruletext = bytes_.data();
    rules::Ruletextsize = bytes_.size();
  }
  ~Loadedtext() {
    rules::Ruletext = nullptr;  // not the program's to free
    rules::Ruletextsize = 0;
  }

 private:
  std::vector<uint8_t> bytes_;
};

inline void Resetlintstate(const Lintoptions& o = Lintoptions()) {
  Resetall();
  lint::Resetlint();
  driver::Settings.Issort = o.Issort;
  driver::Settings.Ischeck = o.Ischeck;
  lint::Lintsettings.Iscaret = o.Iscaret;
  lint::Lintsettings.Isjson = o.Isjson;
  text::Isutf8text = o.Isutf8;
}

// What tavri-lint writes for text as a file named "rules".
inline std::string Lintoutput(const std::string& text, const Lintoptions& o = Lintoptions()) {
  Resetlintstate(o);
  Loadedtext loaded(text);
  lint::Checkloadedtext();
  std::string out;
  for (size_t i = 0; i < lint::Diaglist.size(); ++i) lint::Formatdiagnostic(out, "rules", i);
  return out;
}

}  // namespace testutil

#endif  // TAVRI_TESTS_LINTFIXTURE_H_
