// Building the automaton. The left sides, sorted, give the trie level by
// level, its nodes numbered breadth first (the sides through a node are a
// run of the sorted order, and its children's runs follow one another in
// that run). That much is built at once; the rows are not all made then.
// The dense rows are filled breadth first: a state's failure state (the
// longest proper suffix of its text that is also a state) comes before it,
// and a dense row starts as a copy of its failure state's row. The sparse
// rows of the children of dense states are made with them. Every other
// sparse row is made when the walk first takes the edge into its state,
// and kept: its edges name the trie nodes they lead to until those are
// made in turn. A large rule set thus pays for the trie and the states its
// words reach, not for all of them.
#include "word/automaton.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/heap.h"
#include "rules/sideorder.h"
#include "word/searchsettings.h"
#include "word/word_testing.h"

namespace word {

uint32_t* Table = nullptr;
Layout Tablelayout = Layout::Classes;
uint32_t Statecnt = 0;
uint32_t Densewords = 0;
uint32_t Classcnt = 0;
uint32_t Classof[256];

namespace {

// A table up to this size gets a column for every byte, which spares the
// walk the lookup of the class.
constexpr uint64_t Maxbytecolumnsbytes = uint64_t{256} << 10;
// Dense rows take at most Densepersidebyte bytes for every byte of the
// left sides, but never less than Mindensebytes nor more than
// Maxdensebytes; the states beyond are sparse. Filling dense rows is most
// of what building the automaton costs, and past a few megabytes the rows
// a word never reaches cost more to fill than the sparse rows save it.
constexpr uint64_t Densepersidebyte = 16;
constexpr uint64_t Mindensebytes = uint64_t{1} << 20;
constexpr uint64_t Maxdensebytes = uint64_t{8} << 20;

// The trie, kept for as long as the table: a node a state, numbered
// breadth first. The children of node u are the nodes Firstchild[u] ..
// Firstchild[u + 1] - 1, in ascending order of their bytes.
uint32_t Nodecnt = 0;
uint32_t* Firstchild = nullptr;  // Nodecnt + 1 entries
uint32_t* Endreport = nullptr;   // lowest rule number whose side ends at the
                                 // node (its length is the depth), or None
uint8_t* Edgebyte = nullptr;     // the byte of the edge into the node

// The table has room for every row from the start, so that it never moves
// under the walk; rows are made in turn from Tablewords on. An edge of a
// sparse row into a state not yet made holds Unmadebase plus its node.
uint64_t Tablewords = 0;
uint32_t Unmadebase = None;

// Making a state may need states on its failure chain made first: those
// wait here, each a sparse row and the edge to make, at most a state a
// byte of the longest left side.
struct Pending {
  uint32_t Row;
  uint32_t Edge;
};
Pending* Chain = nullptr;

// Memory that is given back with free; the trie and the table of a large
// rule set are blocks of megabytes, which go to large pages.
void* Allocate(uint64_t bytes) {
  if (bytes > SIZE_MAX) driver::Reportoutofheap(bytes);
  return driver::Getbulkmemory(static_cast<size_t>(bytes));
}

uint32_t Sparsewords(uint32_t edges) { return Sparsehead + (edges + 3) / 4 + edges; }

// What a row reports: the lowest rule ending at its state, itself or
// through its failure state fail.
void Setreport(uint32_t* row, uint32_t node, uint32_t depth, uint32_t fail, bool isroot) {
  const uint32_t rep = Endreport[node];
  row[Rowreport] = rep;
  row[Rowleftlen] = rep == None ? 0 : depth;
  if (!isroot && Table[fail + Rowreport] < rep) {  // a shorter side ends here too
    row[Rowreport] = Table[fail + Rowreport];
    row[Rowleftlen] = Table[fail + Rowleftlen];
  }
  row[Rowdepth] = depth;
}

// Sets aside the sparse row of node, at depth, whose failure state is the
// row fail, and notes those two in it.
uint32_t Reservesparse(uint32_t node, uint32_t depth, uint32_t fail) {
  const uint32_t row = static_cast<uint32_t>(Tablewords);
  Table[row + Rowdepth] = depth;
  Table[row + Rowfail] = fail;
  Tablewords += Sparsewords(Firstchild[node + 1] - Firstchild[node]);
  return row;
}

// Fills the sparse row of node set aside at row, once its failure state
// is made. Its edges lead to states not yet made.
void Fillsparse(uint32_t row, uint32_t node) {
  const uint32_t first = Firstchild[node], edges = Firstchild[node + 1] - first;
  uint32_t* r = Table + row;
  Setreport(r, node, r[Rowdepth], r[Rowfail], false);
  r[Rowedgecnt] = edges;
  auto* bytes = reinterpret_cast<uint8_t*>(r + Sparsehead);
  std::memset(bytes, 0, (edges + 3) / 4 * 4);
  uint32_t* next = r + Sparsehead + (edges + 3) / 4;
  for (uint32_t e = 0; e < edges; ++e) {
    bytes[e] = Edgebyte[first + e];
    next[e] = Unmadebase + first + e;
  }
}

// The next state after reading byte c in the sparse state row, making the
// states this needs. The state an edge leads to has for its failure state
// where the edge's own failure state goes on c; when that is not made
// either, the search goes on down the failure chain, and the states wait
// in Chain until the first state that is made or dense gives the failure
// state of the last of them.
[[gnu::noinline]] uint32_t Makestates(uint32_t row, uint8_t c) {
  uint32_t waiting = 0;
  uint32_t fail;
  for (;;) {
    if (row < Densewords) {
      fail = Table[row + Rowhead + Classof[c]];
      break;
    }
    const uint32_t* r = Table + row;
    const uint32_t n = r[Rowedgecnt];
    const auto* bytes = reinterpret_cast<const uint8_t*>(r + Sparsehead);
    uint32_t e = 0;
    while (e < n && bytes[e] != c) ++e;
    if (e < n) {
      const uint32_t next = r[Sparsehead + (n + 3) / 4 + e];
      if (next < Unmadebase) {
        fail = next;
        break;
      }
      Chain[waiting++] = {row, e};
    }
    row = r[Rowfail];
  }
  // The deepest state went in first and is made last: each state made is
  // the failure state of the one that went in before it.
  while (waiting > 0) {
    const Pending p = Chain[--waiting];
    uint32_t* r = Table + p.Row;
    uint32_t* slot = r + Sparsehead + (r[Rowedgecnt] + 3) / 4 + p.Edge;
    const uint32_t node = *slot - Unmadebase;
    fail = Reservesparse(node, r[Rowdepth] + 1, fail);
    Fillsparse(fail, node);
    *slot = fail;
  }
  return fail;
}

// The left sides of rules in byte order, equal ones by rule number: their
// first eight bytes in sorted order, so that the trie's levels read them
// through memory in a row, and where each side is for the bytes after.
// Gives the bytes of all sides and the bytes each uses.
struct Sortedsides {
  rules::Sideref* Ref;    // by rule number
  rules::Sidehead* Head;  // in sorted order
  uint64_t Total;
};

Sortedsides Ordersides(const rules::Rule* const* rules, uint32_t cnt, bool* used) {
  Sortedsides s;
  s.Total = 0;
  s.Ref = static_cast<rules::Sideref*>(Allocate(uint64_t{cnt} * sizeof(rules::Sideref)));
  for (uint32_t id = 0; id < cnt; ++id) {
    const rules::Rule* r = rules[id];
    s.Ref[id] = {r->Leftptr, r->Leftlen};
    s.Total += r->Leftlen;
    for (uint32_t j = 0; j < r->Leftlen; ++j) used[r->Leftptr[j]] = true;
  }
  if (s.Total + 1 >= None) driver::Reportoutofheap(s.Total);
  s.Head = rules::Sortsideheads(s.Ref, cnt);
  return s;
}

void Freesides(Sortedsides& s) {
  driver::Freeheapmemory(s.Ref);
  driver::Freeheapmemory(s.Head);
}

// The trie, a level at a time: the nodes of a level are runs of the sorted
// sides (level[i].Lo up to before level[i].Hi), numbered in the order of
// the runs, which is that of their parents and then of their bytes. A level
// has at most a run a side (the start's has one). Fills Firstchild,
// Endreport and Edgebyte, and gives each node's lowest rule number whose
// side passes there (firstrule, allocated here).
void Buildtrie(const Sortedsides& s, uint32_t cnt, uint32_t*& firstrule) {
  struct Run {
    uint32_t Lo, Hi;
  };
  auto* level = static_cast<Run*>(Allocate((uint64_t{cnt} + 1) * sizeof(Run)));
  auto* below = static_cast<Run*>(Allocate((uint64_t{cnt} + 1) * sizeof(Run)));
  const uint64_t most = s.Total + 1;  // nodes at most
  Firstchild = static_cast<uint32_t*>(Allocate((most + 1) * 4));
  Endreport = static_cast<uint32_t*>(Allocate(most * 4));
  Edgebyte = static_cast<uint8_t*>(Allocate(most));
  firstrule = static_cast<uint32_t*>(Allocate(most * 4));
  uint32_t nodes = 1;
  uint32_t levelcnt = 1;
  level[0] = {0, cnt};
  Edgebyte[0] = 0;
  firstrule[0] = None;
  for (uint32_t depth = 0, u = 0; levelcnt > 0; ++depth) {
    uint32_t belowcnt = 0;
    for (uint32_t i = 0; i < levelcnt; ++i, ++u) {
      uint32_t k = level[i].Lo;
      const uint32_t hi = level[i].Hi;
      // Shorter sides sort first, equal ones by rule number.
      Endreport[u] = k < hi && s.Head[k].Len == depth && depth > 0 ? s.Head[k].Id : None;
      while (k < hi && s.Head[k].Len == depth) ++k;
      Firstchild[u] = nodes;
      while (k < hi) {
        const uint8_t b = rules::Sidebyte(s.Ref, s.Head[k], depth);
        uint32_t end = k + 1;
        uint32_t first = s.Head[k].Id;
        while (end < hi && rules::Sidebyte(s.Ref, s.Head[end], depth) == b) {
          if (s.Head[end].Id < first) first = s.Head[end].Id;
          ++end;
        }
        Edgebyte[nodes] = b;
        firstrule[nodes] = first;
        ++nodes;
        below[belowcnt++] = {k, end};
        k = end;
      }
    }
    std::swap(level, below);
    levelcnt = belowcnt;
  }
  Firstchild[nodes] = nodes;
  Nodecnt = nodes;
  driver::Freeheapmemory(level);
  driver::Freeheapmemory(below);
}

// The layout: columns for bytes or for classes; dense rows for as many
// states as fit, taken breadth first, so that a dense state's failure
// state is dense too. Gives the count of dense states.
uint32_t Chooselayout(const bool* used, uint64_t total) {
  Classcnt = 1;  // class 0: the bytes that begin and continue no left side
  for (int b = 0; b < 256; ++b) Classof[b] = used[b] ? Classcnt++ : 0;
  const bool bytewide = uint64_t{Nodecnt} * (Rowhead + 256) * 4 <= Maxbytecolumnsbytes &&
                        !Stepsearch.Isclasscolumns;
  if (bytewide) {
    Classcnt = 256;
    for (int b = 0; b < 256; ++b) Classof[b] = static_cast<uint32_t>(b);
  }
  const uint64_t stride = Rowhead + Classcnt;
  const uint64_t densebytes = std::clamp(total * Densepersidebyte, Mindensebytes, Maxdensebytes);
  uint64_t dense = densebytes / (stride * 4);
  if (Stepsearch.Densestates != 0) dense = Stepsearch.Densestates;
  if (dense > Nodecnt) dense = Nodecnt;
  if (dense == 0) dense = 1;
  Tablelayout = dense < Nodecnt ? Layout::Mixed : bytewide ? Layout::Bytes : Layout::Classes;
  return static_cast<uint32_t>(dense);
}

// The rows of the dense states. They follow the order in which the rules,
// from the first, reach the states: each left side's states mostly in a
// row, and those of the first rules, which a step tries first, together.
// The states a rule reaches first are the end of its path, from some depth
// on: sorted by that rule and then by depth (breadth first, the nodes come
// by depth). Gives the row of each dense node.
uint32_t* Placedense(const uint32_t* firstrule, uint32_t dense, uint32_t cnt) {
  const uint32_t stride = Rowhead + Classcnt;
  auto* at = static_cast<uint32_t*>(Allocate((uint64_t{cnt} + 1) * 4));  // bucket starts
  std::memset(at, 0, (uint64_t{cnt} + 1) * 4);
  for (uint32_t n = 1; n < dense; ++n) ++at[firstrule[n]];
  uint32_t sum = 1;  // the start comes first
  for (uint32_t id = 0; id <= cnt; ++id) {
    const uint32_t size = at[id];
    at[id] = sum;
    sum += size;
  }
  auto* state = static_cast<uint32_t*>(Allocate(uint64_t{dense} * 4));
  state[0] = 0;
  for (uint32_t n = 1; n < dense; ++n) state[n] = at[firstrule[n]]++ * stride;
  driver::Freeheapmemory(at);
  return state;
}

// The table with room for all rows; a sparse state's failure chain ends in
// a dense state.
void Allocatetable(uint32_t dense) {
  uint64_t words = uint64_t{dense} * (Rowhead + Classcnt);
  Densewords = static_cast<uint32_t>(words);
  for (uint32_t n = dense; n < Nodecnt; ++n)
    words += Sparsewords(Firstchild[n + 1] - Firstchild[n]);
  if (words + Nodecnt >= None) driver::Reportoutofheap(words * 4);
  Table = static_cast<uint32_t*>(Allocate(words * 4));
  Unmadebase = static_cast<uint32_t>(words);
  Tablewords = Densewords;
  Statecnt = Nodecnt;
}

// The dense rows, breadth first: a state's failure state, and every state
// its failure state leads to, are filled before it. A dense row starts as
// a copy of its failure state's; the failure state of a child on byte c is
// where its parent's failure state goes on c. Children that are not dense
// get their sparse rows here, set aside while the dense rows are filled
// (what a row reports needs its failure state's row filled) and then
// filled in the same order, breadth first.
void Filldense(const uint32_t* state, uint32_t dense) {
  auto* fail = static_cast<uint32_t*>(Allocate(uint64_t{dense} * 4));
  fail[0] = 0;
  Table[Rowdepth] = 0;
  for (uint32_t n = 0; n < dense; ++n) {
    uint32_t* row = Table + state[n];
    const uint32_t depth = row[Rowdepth];
    Setreport(row, n, depth, fail[n], n == 0);
    if (n == 0) {
      std::memset(row + Rowhead, 0, Classcnt * 4);
    } else {
      std::memcpy(row + Rowhead, Table + fail[n] + Rowhead, Classcnt * 4);
    }
    for (uint32_t j = Firstchild[n]; j < Firstchild[n + 1]; ++j) {
      const uint32_t col = Classof[Edgebyte[j]];
      const uint32_t childfail = n == 0 ? 0 : Table[fail[n] + Rowhead + col];
      if (j < dense) {
        fail[j] = childfail;
        Table[state[j] + Rowdepth] = depth + 1;
        row[Rowhead + col] = state[j];
      } else {
        row[Rowhead + col] = Reservesparse(j, depth + 1, childfail);
      }
    }
  }
  driver::Freeheapmemory(fail);
  uint32_t row = Densewords;
  for (uint32_t j = dense; j < Firstchild[dense]; ++j) {
    Fillsparse(row, j);
    row += Sparsewords(Firstchild[j + 1] - Firstchild[j]);
  }
}

}  // namespace

uint32_t Nextsparse(const uint32_t* table, uint32_t densewords, uint32_t row, uint8_t c) {
  const uint32_t start = row;
  do {
    const uint32_t* r = table + row;
    const uint32_t n = r[Rowedgecnt];
    const auto* bytes = reinterpret_cast<const uint8_t*>(r + Sparsehead);
    for (uint32_t i = 0; i < n; ++i) {
      if (bytes[i] == c) {
        const uint32_t next = r[Sparsehead + (n + 3) / 4 + i];
        return next < Unmadebase ? next : Makestates(start, c);
      }
    }
    row = r[Rowfail];
  } while (row >= densewords);
  return table[row + Rowhead + Classof[c]];
}

void Buildautomaton(const rules::Rule* const* rules, uint32_t cnt) {
  bool used[256] = {};
  Sortedsides sides = Ordersides(rules, cnt, used);
  uint32_t* firstrule = nullptr;
  Buildtrie(sides, cnt, firstrule);
  const uint64_t total = sides.Total;
  uint32_t maxleft = 0;
  for (uint32_t k = 0; k < cnt; ++k) maxleft = std::max(maxleft, sides.Head[k].Len);
  Freesides(sides);
  const uint32_t dense = Chooselayout(used, total);
  uint32_t* state = Placedense(firstrule, dense, cnt);
  driver::Freeheapmemory(firstrule);
  Allocatetable(dense);
  Chain = static_cast<Pending*>(Allocate((uint64_t{maxleft} + 1) * sizeof(Pending)));
  Filldense(state, dense);
  driver::Freeheapmemory(state);
}

void Freeautomaton() {
  driver::Freeheapmemory(Table);
  driver::Freeheapmemory(Firstchild);
  driver::Freeheapmemory(Endreport);
  driver::Freeheapmemory(Edgebyte);
  driver::Freeheapmemory(Chain);
  Table = nullptr;
  Firstchild = nullptr;
  Endreport = nullptr;
  Edgebyte = nullptr;
  Chain = nullptr;
  Statecnt = 0;
  Nodecnt = 0;
  Densewords = 0;
  Tablewords = 0;
  Unmadebase = None;
}

std::string Dumpautomaton() {
  // A line a state: its number, what it reports, its depth, and the bytes
  // that lead to states other than the start. Dense states are numbered in
  // the order of their rows, sparse ones breadth first. Every state is made
  // first, breadth first from the start.
  std::string out;
  const uint32_t stride = Rowhead + Classcnt;
  auto* rowof = static_cast<uint32_t*>(Allocate(uint64_t{Statecnt} * 4));
  rowof[0] = 0;
  for (uint32_t n = 0; n < Statecnt; ++n) {
    for (uint32_t j = Firstchild[n]; j < Firstchild[n + 1]; ++j) {
      rowof[j] = Nextanystate(rowof[n], Edgebyte[j]);
    }
  }
  struct Numbered {
    uint32_t Row, Number;
  };
  auto* byrow = static_cast<Numbered*>(Allocate(uint64_t{Statecnt} * sizeof(Numbered)));
  for (uint32_t n = 0; n < Statecnt; ++n) {
    byrow[n] = {rowof[n], rowof[n] < Densewords ? rowof[n] / stride : n};
  }
  std::sort(byrow, byrow + Statecnt,
            [](const Numbered& a, const Numbered& b) { return a.Row < b.Row; });
  auto number = [&](uint32_t row) {
    const Numbered* p = std::lower_bound(byrow, byrow + Statecnt, row,
                                         [](const Numbered& a, uint32_t r) { return a.Row < r; });
    return p->Number;
  };
  std::sort(rowof, rowof + Statecnt, [&](uint32_t a, uint32_t b) { return number(a) < number(b); });
  char buf[64];
  for (uint32_t i = 0; i < Statecnt; ++i) {
    const uint32_t row = rowof[i];
    const uint32_t rep = Table[row + Rowreport];
    if (rep == None) {
      std::snprintf(buf, sizeof buf, "%u rep=- depth=%u:", i, Table[row + Rowdepth]);
    } else {
      std::snprintf(buf, sizeof buf, "%u rep=%u/%u depth=%u:", i, rep, Table[row + Rowleftlen],
                    Table[row + Rowdepth]);
    }
    out += buf;
    for (int b = 0; b < 256; ++b) {
      const uint32_t next = Nextanystate(row, static_cast<uint8_t>(b));
      if (next == 0) continue;
      if (b > 32 && b < 127) {
        std::snprintf(buf, sizeof buf, " %c>%u", b, number(next));
      } else {
        std::snprintf(buf, sizeof buf, " #%d>%u", b, number(next));
      }
      out += buf;
    }
    out += '\n';
  }
  driver::Freeheapmemory(byrow);
  driver::Freeheapmemory(rowof);
  return out;
}

}  // namespace word
