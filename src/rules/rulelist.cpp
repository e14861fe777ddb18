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
  Talruleptr->Nextptr = Talruleptr;
}

void Releasesentinels() {
  Rule* head = Fstruleptr;
  Rule* first = head->Nextptr;
  std::free(head);
  if (first == Talruleptr) {
    Fstruleptr = nullptr;
  } else {
    Fstruleptr = first;
    Rule* last = first;
    while (last->Nextptr != Talruleptr) last = last->Nextptr;
    last->Nextptr = nullptr;
  }
  std::free(Talruleptr);
  Talruleptr = nullptr;
}

void Releaserule(Rule* r) {
  // A side of length 0 has no storage of its own.
  if (r->Leftlen != 0) std::free(const_cast<uint8_t*>(r->Leftptr));
  if (r->Rightlen != 0) std::free(const_cast<uint8_t*>(r->Rightptr));
  std::free(r);
}

void Releaserulelist() {
  for (Rule* r = Fstruleptr; r != nullptr;) {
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
