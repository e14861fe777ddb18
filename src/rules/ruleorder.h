// Ordering and checking the rule list: the stable sort by ascending
// priority and the two checks of the final list.
#ifndef TAVRI_RULES_RULEORDER_H_
#define TAVRI_RULES_RULEORDER_H_

namespace rules {

// Sorts the closed list (both sentinels in place) by ascending priority,
// relinking records in place; rules of equal priority keep their order.
// Takes time in proportion to n log n for n rules and allocates nothing.
void Sortrules();

// Checks the final list: a first rule with an empty left side that does not
// terminate ends the run with status 17; two neighbours of equal priority
// end it with status 18.
void Checkrules();

}  // namespace rules

#endif  // TAVRI_RULES_RULEORDER_H_
