#include "rules/ruleorder.h"

#include "driver/diagnostics.h"
#include "rules/rulelist.h"

namespace rules {

// A bottom-up merge sort on the closed list: pass after pass merges
// neighbouring runs of width records into runs of twice the width, until a
// pass makes at most one merge. A merge takes the record of the second run
// only when its priority is strictly lower, so records of equal priority
// keep their order: the result is the stable ascending order. No record is
// allocated or moved; only links change, and the tail sentinel's own link
// is never touched.
void Sortrules() {
  Rule* const head = Fstruleptr;
  Rule* const tail = Talruleptr;
  // Rules are mostly written in the order they are tried: one look along
  // the list, and nothing to move.
  const Rule* r = head->Nextptr;
  while (r != tail && r->Nextptr != tail && r->Prio <= r->Nextptr->Prio) r = r->Nextptr;
  if (r == tail || r->Nextptr == tail) return;
  for (uint64_t width = 1;; width *= 2) {
    Rule* last = head;           // last record of the merged part of this pass
    Rule* rest = head->Nextptr;  // first record not yet merged in this pass
    uint64_t mergecnt = 0;
    while (rest != tail) {
      Rule* a = rest;
      uint64_t acnt = 0;
      Rule* b = a;
      while (acnt < width && b != tail) {
        b = b->Nextptr;
        ++acnt;
      }
      uint64_t bcnt = 0;
      rest = b;
      while (bcnt < width && rest != tail) {
        rest = rest->Nextptr;
        ++bcnt;
      }
      // A record's link is read as it joins the merged part, before
      // anything is linked behind it.
      while (acnt != 0 && bcnt != 0) {
        if (b->Prio < a->Prio) {
          last->Nextptr = b;
          last = b;
          b = b->Nextptr;
          --bcnt;
        } else {
          last->Nextptr = a;
          last = a;
          a = a->Nextptr;
          --acnt;
        }
      }
      for (; acnt != 0; --acnt, a = a->Nextptr) {
        last->Nextptr = a;
        last = a;
      }
      for (; bcnt != 0; --bcnt, b = b->Nextptr) {
        last->Nextptr = b;
        last = b;
      }
      last->Nextptr = rest;
      ++mergecnt;
    }
    if (mergecnt <= 1) break;
  }
}

void Checkrules() {
  const Rule* first = Fstruleptr;
  if (first == nullptr) return;
  if (first->Leftlen == 0 && !first->Isterm) {
    driver::Haltwithmessage("lowest rule searches empty word and doesn't terminate, halting", 17);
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
