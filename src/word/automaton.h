// The automaton of the step search: one deterministic machine over the left
// sides of the rules (Aho-Corasick). Read over the word from the head, its
// state after each byte names the lowest rule number whose left side ends
// at that byte.
#ifndef TAVRI_WORD_AUTOMATON_H_
#define TAVRI_WORD_AUTOMATON_H_

#include <cstdint>

#include "rules/rulelist.h"

namespace word {

constexpr uint32_t None = 0xffffffffu;  // no rule; above every rule number

// A state is the offset of its row in Table; the start state is 0. A row is
// Rowhead words, then a column for every class of bytes: the next state.
constexpr uint32_t Rowhead = 3;
constexpr uint32_t Rowreport = 0;  // lowest rule number ending here, or None
constexpr uint32_t Rowleftlen = 1;  // the length of that rule's left side
constexpr uint32_t Rowdepth = 2;   // length of the longest left-side prefix
                                   // that ends here: how far back the state
                                   // reaches into the word
extern uint32_t* Table;
extern uint32_t Statecnt;      // rows of Table
extern uint32_t Classcnt;      // columns of a row
extern uint32_t Classof[256];  // the column of each byte
extern bool Bytecolumns;       // every byte has a column of its own

// The next state after reading byte c in state row.
template <bool Isbytewide>
inline uint32_t Nextstate(const uint32_t* table, uint32_t row, uint8_t c) {
  return table[row + Rowhead + (Isbytewide ? c : Classof[c])];
}

// Builds the automaton of the left sides of rules[0] .. rules[cnt - 1],
// none of them empty; a rule's number is its index. Returns false when the
// table would be too large.
bool Buildautomaton(const rules::Rule* const* rules, uint32_t cnt);

// Releases the table.
void Freeautomaton();

}  // namespace word

#endif  // TAVRI_WORD_AUTOMATON_H_
