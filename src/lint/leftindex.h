// Which earlier rule makes a rule dead: for every rule of the final order,
// the first rule before it whose left side occurs in its own left side.
// One Aho-Corasick automaton over the left sides answers this in time
// linear in their total length (times the branching of the trie), not in
// the square of the number of rules.
#ifndef TAVRI_LINT_LEFTINDEX_H_
#define TAVRI_LINT_LEFTINDEX_H_

#include <cstdint>
#include <vector>

#include "rules/sideorder.h"

namespace lint {

constexpr uint32_t Norule = UINT32_MAX;

using Side = rules::Sideref;

// sides[j] is the left side of rule j in the order the rules are tried.
// Returns, for each j, the smallest i < j such that sides[i] occurs in
// sides[j] (the empty side occurs in every side), or Norule.
std::vector<uint32_t> Findcoveringrules(const std::vector<Side>& sides);

}  // namespace lint

#endif  // TAVRI_LINT_LEFTINDEX_H_
