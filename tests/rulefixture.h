// Helpers for rule tests: parse a text in memory and render the list.
#ifndef TAVRI_TESTS_RULEFIXTURE_H_
#define TAVRI_TESTS_RULEFIXTURE_H_

#include <string>

#include "rules/rulelist.h"
#include "rules/ruleparser_internal.h"
#include "testutil.h"

namespace testutil {

// One line per rule of the final list: PRIO, T or -, "left"=>"right".
inline std::string Dumprules() {
  std::string out;
  for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) {
    if (!out.empty()) out += "; ";
    out += std::to_string(r->Prio) + (r->Isterm ? " T \"" : " - \"") +
           Escape(std::string(reinterpret_cast<const char*>(r->Leftptr), r->Leftlen)) + "\"=>\"" +
           Escape(std::string(reinterpret_cast<const char*>(r->Rightptr), r->Rightlen)) + "\"";
  }
  return out;
}

// Parses text into a closed list (sentinels in place).
inline void Parse(const std::string& text) {
  rules::Filerules(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace testutil

#endif  // TAVRI_TESTS_RULEFIXTURE_H_
