// Building the automaton. The left sides, sorted, give the trie level by
// level, its nodes numbered breadth first (the sides through a node are a
// run of the sorted order, and its children's runs follow one another in
// that run). Breadth first, every state gets its failure state (the
// longest proper suffix of its text that is also a state) and reports the
// lowest rule that ends at it or at its failure state. Dense rows then
// take the edges their own state lacks from the failure state's row,
// filled before.
#include "word/automaton.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/heap.h"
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
// of what building the automaton costs.
constexpr uint64_t Densepersidebyte = 16;
constexpr uint64_t Mindensebytes = uint64_t{1} << 20;
constexpr uint64_t Maxdensebytes = uint64_t{64} << 20;

// The trie while it is built: a node a state, numbered breadth first, so
// that the passes over the nodes read them in a row. The children of a
// node stand together in ascending order of their bytes, from Firstchild
// on. The automaton is built without looking a child up by its byte.
struct Trienode {
  uint32_t Firstchild;  // the first child's number, when Childcnt > 0
  uint32_t Childcnt;
  uint32_t Fail;        // the row of the failure state
  uint32_t Report;      // lowest rule number ending here (its side's length
                        // is the depth), or None
  uint32_t Depth;
  uint32_t Firstrule;   // lowest rule number whose left side passes here
  uint8_t Byte;         // the byte of the edge into this node
};

// Memory that is given back with free; the trie and the table of a large
// rule set are blocks of megabytes, which go to large pages.
void* Allocate(uint64_t bytes) {
  if (bytes > SIZE_MAX) driver::Reportoutofheap(bytes);
  return driver::Getbulkmemory(static_cast<size_t>(bytes));
}

}  // namespace

uint32_t Nextsparse(const uint32_t* table, uint32_t densewords, uint32_t row, uint8_t c) {
  do {
    const uint32_t* r = table + row;
    const uint32_t n = r[Rowedgecnt];
    const auto* bytes = reinterpret_cast<const uint8_t*>(r + Sparsehead);
    for (uint32_t i = 0; i < n; ++i) {
      if (bytes[i] == c) return r[Sparsehead + (n + 3) / 4 + i];
    }
    row = r[Rowfail];
  } while (row >= densewords);
  return table[row + Rowhead + Classof[c]];
}

void Buildautomaton(const rules::Rule* const* rules, uint32_t cnt) {
  // The left sides in byte order; equal ones by rule number.
  auto* order = static_cast<uint32_t*>(Allocate(uint64_t{cnt} * 4));
  uint64_t total = 0;
  bool used[256] = {};
  for (uint32_t id = 0; id < cnt; ++id) {
    order[id] = id;
    total += rules[id]->Leftlen;
    for (uint32_t j = 0; j < rules[id]->Leftlen; ++j) used[rules[id]->Leftptr[j]] = true;
  }
  std::stable_sort(order, order + cnt, [rules](uint32_t a, uint32_t b) {
    const rules::Rule* x = rules[a];
    const rules::Rule* y = rules[b];
    const uint32_t n = std::min(x->Leftlen, y->Leftlen);
    const int c = std::memcmp(x->Leftptr, y->Leftptr, n);
    return c < 0 || (c == 0 && x->Leftlen < y->Leftlen);
  });
  if (total + 1 >= None) driver::Reportoutofheap(total);

  // Each level reads a byte of every side still long enough: the sides,
  // copied in sorted order, are read through memory in a row.
  auto* text = static_cast<uint8_t*>(Allocate(total));
  auto* sorted = static_cast<const uint8_t**>(Allocate(uint64_t{cnt} * sizeof(uint8_t*)));
  auto* lens = static_cast<uint32_t*>(Allocate(uint64_t{cnt} * 4));
  {
    uint64_t at = 0;
    for (uint32_t k = 0; k < cnt; ++k) {
      const rules::Rule* r = rules[order[k]];
      std::memcpy(text + at, r->Leftptr, r->Leftlen);
      sorted[k] = text + at;
      lens[k] = r->Leftlen;
      at += r->Leftlen;
    }
  }

  // The trie, a level at a time: the nodes of a level are runs of the
  // sorted sides (level[i].Lo up to before level[i].Hi), numbered in the
  // order of the runs, which is that of their parents and then of their
  // bytes. A level has at most a run a side (the start's has one).
  struct Run {
    uint32_t Lo, Hi;
  };
  auto* level = static_cast<Run*>(Allocate((uint64_t{cnt} + 1) * sizeof(Run)));
  auto* below = static_cast<Run*>(Allocate((uint64_t{cnt} + 1) * sizeof(Run)));
  auto* trie = static_cast<Trienode*>(Allocate((total + 1) * sizeof(Trienode)));
  uint32_t nodes = 1;
  uint32_t levelcnt = 1;
  level[0] = {0, cnt};
  trie[0] = {0, 0, 0, None, 0, None, 0};
  for (uint32_t depth = 0, u = 0; levelcnt > 0; ++depth) {
    uint32_t belowcnt = 0;
    for (uint32_t i = 0; i < levelcnt; ++i, ++u) {
      Trienode& t = trie[u];
      uint32_t k = level[i].Lo;
      const uint32_t hi = level[i].Hi;
      // Shorter sides sort first, equal ones by rule number.
      if (k < hi && lens[k] == depth && depth > 0) t.Report = order[k];
      while (k < hi && lens[k] == depth) ++k;
      t.Firstchild = nodes;
      while (k < hi) {
        const uint8_t b = sorted[k][depth];
        uint32_t end = k + 1;
        uint32_t first = order[k];
        while (end < hi && sorted[end][depth] == b) {
          if (order[end] < first) first = order[end];
          ++end;
        }
        trie[nodes++] = {0, 0, 0, None, depth + 1, first, b};
        below[belowcnt++] = {k, end};
        k = end;
      }
      t.Childcnt = nodes - t.Firstchild;
    }
    std::swap(level, below);
    levelcnt = belowcnt;
  }
  driver::Freeheapmemory(level);
  driver::Freeheapmemory(below);
  driver::Freeheapmemory(lens);
  driver::Freeheapmemory(sorted);
  driver::Freeheapmemory(text);
  driver::Freeheapmemory(order);

  // The layout: columns for bytes or for classes; dense rows for as many
  // states as fit, taken breadth first, so that a dense state's failure
  // state is dense too.
  Classcnt = 1;  // class 0: the bytes that begin and continue no left side
  for (int b = 0; b < 256; ++b) Classof[b] = used[b] ? Classcnt++ : 0;
  const bool bytewide = uint64_t{nodes} * (Rowhead + 256) * 4 <= Maxbytecolumnsbytes &&
                        !Stepsearch.Isclasscolumns;
  if (bytewide) {
    Classcnt = 256;
    for (int b = 0; b < 256; ++b) Classof[b] = static_cast<uint32_t>(b);
  }
  const uint64_t stride = Rowhead + Classcnt;
  const uint64_t densebytes =
      std::clamp(total * Densepersidebyte, Mindensebytes, Maxdensebytes);
  uint64_t dense = densebytes / (stride * 4);
  if (Stepsearch.Densestates != 0) dense = Stepsearch.Densestates;
  if (dense > nodes) dense = nodes;
  if (dense == 0) dense = 1;

  // Dense rows follow the order in which the rules, from the first, reach
  // the states: each left side's states mostly in a row, and those of the
  // first rules, which a step tries first, together. The states a rule
  // reaches first are the end of its path, from some depth on: sorted by
  // that rule and then by depth. touch[i] is the node reached i-th.
  auto* touch = static_cast<uint32_t*>(Allocate(uint64_t{nodes} * 4));
  {
    auto* at = static_cast<uint32_t*>(Allocate((uint64_t{cnt} + 1) * 4));  // bucket starts
    std::memset(at, 0, (uint64_t{cnt} + 1) * 4);
    for (uint32_t n = 1; n < nodes; ++n) ++at[trie[n].Firstrule];
    uint32_t sum = 1;  // the start comes first
    for (uint32_t id = 0; id <= cnt; ++id) {
      const uint32_t size = at[id];
      at[id] = sum;
      sum += size;
    }
    touch[0] = 0;
    // A rule's bucket holds its path from some depth on; breadth first,
    // the nodes come by depth.
    for (uint32_t n = 1; n < nodes; ++n) touch[at[trie[n].Firstrule]++] = n;
    driver::Freeheapmemory(at);
  }
  // Offsets: the row of every node, dense rows first.
  auto* state = static_cast<uint32_t*>(Allocate(uint64_t{nodes} * 4));
  uint64_t words = 0;
  for (uint32_t i = 0; i < nodes; ++i) {
    const uint32_t n = touch[i];
    if (n >= dense) continue;  // the first states breadth first are dense
    state[n] = static_cast<uint32_t>(words);
    words += stride;
  }
  // Sparse rows breadth first, the order in which they are filled.
  for (uint32_t n = static_cast<uint32_t>(dense); n < nodes; ++n) {
    const uint32_t edges = trie[n].Childcnt;
    if (words >= None) driver::Reportoutofheap(words * 4);
    state[n] = static_cast<uint32_t>(words);
    words += Sparsehead + (edges + 3) / 4 + edges;
  }
  driver::Freeheapmemory(touch);
  if (words >= None) driver::Reportoutofheap(words * 4);
  Table = static_cast<uint32_t*>(Allocate(words * 4));
  Densewords = static_cast<uint32_t>(dense * stride);
  Statecnt = nodes;
  Tablelayout = dense < nodes ? Layout::Mixed : bytewide ? Layout::Bytes : Layout::Classes;

  // The rows, breadth first: a state's failure state, and every state its
  // failure state leads to, are filled before it. A dense row starts as a
  // copy of its failure state's; the failure state of a child on byte c is
  // where its parent's failure state goes on c.
  for (uint32_t n = 0; n < nodes; ++n) {
    const Trienode& t = trie[n];
    uint32_t* row = Table + state[n];
    row[Rowreport] = t.Report;
    row[Rowleftlen] = t.Report == None ? 0 : t.Depth;
    if (n != 0 && Table[t.Fail + Rowreport] < t.Report) {  // a shorter side ends here too
      row[Rowreport] = Table[t.Fail + Rowreport];
      row[Rowleftlen] = Table[t.Fail + Rowleftlen];
    }
    row[Rowdepth] = t.Depth;
    const uint32_t first = t.Firstchild, edges = t.Childcnt;
    if (n < dense) {
      if (n == 0) {
        std::memset(row + Rowhead, 0, Classcnt * 4);
      } else {
        std::memcpy(row + Rowhead, Table + t.Fail + Rowhead, Classcnt * 4);
      }
      for (uint32_t j = first; j < first + edges; ++j) {
        row[Rowhead + Classof[trie[j].Byte]] = state[j];
      }
    } else {
      row[Rowfail] = t.Fail;
      row[Rowedgecnt] = edges;
      auto* bytes = reinterpret_cast<uint8_t*>(row + Sparsehead);
      std::memset(bytes, 0, (edges + 3) / 4 * 4);
      uint32_t* next = row + Sparsehead + (edges + 3) / 4;
      for (uint32_t e = 0; e < edges; ++e) {
        bytes[e] = trie[first + e].Byte;
        next[e] = state[first + e];
      }
    }
    for (uint32_t j = first; j < first + edges; ++j) {
      Trienode& k = trie[j];
      k.Fail = n == 0 ? 0 : Nextstate<Layout::Mixed>(Table, Densewords, t.Fail, k.Byte);
    }
  }
  driver::Freeheapmemory(state);
  driver::Freeheapmemory(trie);
}

void Freeautomaton() {
  driver::Freeheapmemory(Table);
  Table = nullptr;
  Statecnt = 0;
  Densewords = 0;
}

std::string Dumpautomaton() {
  // A line a state, in the order of the rows (dense ones first): its
  // number, what it reports, its depth, and the bytes that lead to states
  // other than the start.
  std::string out;
  const uint32_t stride = Rowhead + Classcnt;
  // The rows in order, to number the states.
  auto* rows = static_cast<uint32_t*>(Allocate(uint64_t{Statecnt} * 4));
  uint32_t n = 0;
  for (uint32_t row = 0; row < Densewords; row += stride) rows[n++] = row;
  for (uint32_t row = Densewords; n < Statecnt; ++n) {
    rows[n] = row;
    const uint32_t edges = Table[row + Rowedgecnt];
    row += Sparsehead + (edges + 3) / 4 + edges;
  }
  auto number = [&](uint32_t row) {
    return static_cast<uint32_t>(std::lower_bound(rows, rows + Statecnt, row) - rows);
  };
  char buf[64];
  for (uint32_t i = 0; i < Statecnt; ++i) {
    const uint32_t row = rows[i];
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
  driver::Freeheapmemory(rows);
  return out;
}

}  // namespace word
