// The automaton of the step search: one deterministic machine over the left
// sides of the rules (Aho-Corasick). Read over the word from the head, its
// state after each byte names the lowest rule number whose left side ends
// at that byte, and how far back into the word the state reaches.
//
// The states nearest the start (all of them, unless the rule set is large)
// have a dense row: a next state for every column; the others a sparse
// row: their own edges and a failure state, which is followed until a
// state has an edge for the byte or a dense row. Sparse rows are made as
// the walk first reaches their states (Nextsparse does), and kept.
#ifndef TAVRI_WORD_AUTOMATON_H_
#define TAVRI_WORD_AUTOMATON_H_

#include <cstdint>

#include "rules/rulelist.h"

namespace word {

constexpr uint32_t None = 0xffffffffu;  // no rule; above every rule number

// A state is the offset of its row in Table; the start state is 0. Every
// row begins with these words.
constexpr uint32_t Rowreport = 0;   // lowest rule number ending here, or None
constexpr uint32_t Rowleftlen = 1;  // the length of that rule's left side
constexpr uint32_t Rowdepth = 2;    // length of the longest left-side prefix
                                    // that ends here: how far back the state
                                    // reaches into the word
// A dense row goes on with a column for every class of bytes: the next
// state.
constexpr uint32_t Rowhead = 3;
// A sparse row goes on with its failure state, its count of edges, their
// bytes (four a word) and then their next states.
constexpr uint32_t Rowfail = 3;
constexpr uint32_t Rowedgecnt = 4;
constexpr uint32_t Sparsehead = 5;

// The layouts the walk is compiled for.
enum class Layout : uint8_t {
  Bytes,    // dense rows only, a column per byte
  Classes,  // dense rows only, a column per class of bytes
  Mixed,    // dense and sparse rows, a column per class
};

extern uint32_t* Table;
extern Layout Tablelayout;
extern uint32_t Statecnt;      // states
extern uint32_t Densewords;    // words of the dense rows: a state below is dense
extern uint32_t Classcnt;      // columns of a dense row
extern uint32_t Classof[256];  // the column of each byte

// The next state after reading byte c in state row, a sparse one; makes
// that state, and any on its failure chain, when it is reached first.
uint32_t Nextsparse(const uint32_t* table, uint32_t densewords, uint32_t row, uint8_t c);

// The next state after reading byte c in state row.
template <Layout L>
inline uint32_t Nextstate(const uint32_t* table, uint32_t densewords, uint32_t row, uint8_t c) {
  if constexpr (L == Layout::Bytes) return table[row + Rowhead + c];
  if constexpr (L == Layout::Mixed) {
    if (__builtin_expect(row >= densewords, 0)) return Nextsparse(table, densewords, row, c);
  }
  return table[row + Rowhead + Classof[c]];
}

// The same for any layout, for what is not on the walk's path.
inline uint32_t Nextanystate(uint32_t row, uint8_t c) {
  return Nextstate<Layout::Mixed>(Table, Densewords, row, c);
}

// Builds the automaton of the left sides of rules[0] .. rules[cnt - 1],
// none of them empty; a rule's number is its index.
void Buildautomaton(const rules::Rule* const* rules, uint32_t cnt);

// Releases the table.
void Freeautomaton();

}  // namespace word

#endif  // TAVRI_WORD_AUTOMATON_H_
