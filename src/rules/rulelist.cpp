/*
 * Builds a singly linked chain of heap records and later strips the sentinels at its ends.
 * Openrulelist comes first, Appendrule extends the chain, and Closerulelist must precede
 * Releasesentinels, which needs both ends. Releaserulelist follows links to null, so it suits a
 * final or never closed list.
 */
#include "rules/rulelist.h"

#include <cstdlib>

#include "driver/heap.h"
#include "rules/ruleparser.h"

namespace rules {

Rule* Fstruleptr = nullptr;
Rule* Talruleptr = nullptr;

namespace {

Rule* Newrule() {
  auto* r = static_cast<Rule*>(driver::Getheapmemory(sizeof(Rule)));
  *r = Rule{nullptr, false, 0, 0, 0, nullptr, nullptr, 0};
  return r;
}

}  // namespace

Rule* Openrulelist() {
  Fstruleptr = Newrule();
  Fstruleptr->Nextptr = Newrule();
  return Fstruleptr->Nextptr;
}

Rule* Appendrule(Rule* last) {
  last->Nextptr = Newrule();
  return last->Nextptr;
}

void Closerulelist(Rule* last) {
  Talruleptr = Newrule();
  last->Nextptr = Talruleptr;
  // Until Releasesentinels runs, this self link leaves the closed list without a null link to stop
  // at.
  Talruleptr->Nextptr = Talruleptr;
}

void Releasesentinels() {
  Rule* head = Fstruleptr;
  Rule* first = head->Nextptr;
  driver::Freeheapmemory(head);
  // Head, A, B, tail becomes A, B with B's link null; a head linked straight to the tail becomes
  // the empty list.
  if (first == Talruleptr) {
    Fstruleptr = nullptr;
  } else {
    Fstruleptr = first;
    Rule* last = first;
    while (last->Nextptr != Talruleptr) last = last->Nextptr;
    last->Nextptr = nullptr;
  }
  driver::Freeheapmemory(Talruleptr);
  Talruleptr = nullptr;
}

void Releaserule(Rule* r) {
  driver::Freeheapmemory(const_cast<uint8_t*>(r->Leftptr));
  driver::Freeheapmemory(const_cast<uint8_t*>(r->Rightptr));
  driver::Freeheapmemory(r);
}

void Releaserulelist() {
  for (Rule* r = Fstruleptr; r != nullptr;) {
    // The link is read first because Releaserule frees the record holding it.
    Rule* next = r->Nextptr;
    Releaserule(r);
    r = next;
  }
  Fstruleptr = nullptr;
  Talruleptr = nullptr;
}

void Resetrulelist() {
  Releaserulelist();
  Releaseruletext();
}

}  // namespace rules
