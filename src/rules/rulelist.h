// The rule list: the substitution rules in the order in which the
// interpreter tries them. While it is built and ordered a head and a tail
// sentinel frame it; once final it runs from Fstruleptr to a null link.
#ifndef TAVRI_RULES_RULELIST_H_
#define TAVRI_RULES_RULELIST_H_

#include <cstdint>

namespace rules {

struct Rule {
  Rule* Nextptr;            // next rule; null in the last of the final list
  bool Isterm;              // the run stops after this rule has applied
  uint32_t Prio;            // lower sorts earlier
  uint32_t Leftlen;         // bytes of the left side
  uint32_t Rightlen;        // bytes of the right side
  const uint8_t* Leftptr;   // Leftlen bytes, owned by the rule
  const uint8_t* Rightptr;  // Rightlen bytes, owned by the rule
  uint64_t Textofs;         // offset of its "(" in the rule text
};

// While building and ordering: the head sentinel. Once final: the first rule,
// null for the empty list.
extern Rule* Fstruleptr;
// The tail sentinel, whose own link refers to itself; it refers to no record
// once the list is final.
extern Rule* Talruleptr;

// Makes the head sentinel and, behind it, the record the first rule fills;
// returns that record.
Rule* Openrulelist();
// Appends a new record behind last and returns it.
Rule* Appendrule(Rule* last);
// Makes the tail sentinel and links it behind last (the head sentinel for a
// list without rules).
void Closerulelist(Rule* last);
// Releases both sentinels: the list becomes final.
void Releasesentinels();

// Releases a record and whatever storage its sides have.
void Releaserule(Rule* r);

// Releases the records from Fstruleptr on up to a null link, with their
// sides, and empties the list: a final list, or what a parse that stopped
// at an error had built (its head sentinel first).
void Releaserulelist();

// Releases the final list and the rule text it was read from: the rules
// subsystem is as at process start, ready for the next rule file.
void Resetrulelist();

}  // namespace rules

#endif  // TAVRI_RULES_RULELIST_H_
