#include "rules/ruleorder.h"

#include "driver/diagnostics.h"
#include "rules/rulelist.h"

namespace rules {

void Sortrules() {
  bool sorted;
  do {
    sorted = true;
    Rule* prev = Fstruleptr;
    Rule* cur = prev->Nextptr;
    // The tail sentinel links to itself, so a pass that has just moved the
    // last rule onto it stops here too.
    while (cur->Nextptr != Talruleptr) {
      Rule* next = cur->Nextptr;
      if (cur->Prio > next->Prio) {
        sorted = false;
        prev->Nextptr = next;
        cur->Nextptr = next->Nextptr;
        next->Nextptr = cur;
      }
      prev = cur;
      cur = cur->Nextptr;
    }
  } while (!sorted);
}

void Checkrules() {
  const Rule* first = Fstruleptr;
  if (first == nullptr) return;
  if (first->Leftlen == 0 && !first->Isterm) {
    driver::Haltwithmessage(
        "lowest rule searches empty word and doesn't terminate, halting", 17);
  }
  for (const Rule* r = first; r->Nextptr != nullptr; r = r->Nextptr) {
    if (r->Nextptr->Prio == r->Prio) {
      char digits[20];
      size_t n = driver::Formatdecimal(r->Prio, digits);
      const driver::Bytestring items[] = {
          {"more then one rule owns priority ", 33}, {digits, n}, {", halting", 9}};
      driver::Haltwithmessage(items, 3, 18);
    }
  }
}

}  // namespace rules
