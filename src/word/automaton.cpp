// Building the automaton. The left sides, sorted, give a trie in one pass
// (each shares with the one before it a prefix that is already there).
// Breadth first, every state gets its failure state (the longest proper
// suffix of its text that is also a state) and reports the lowest rule
// that ends at it or at its failure state. Dense rows then take the edges
// their own state lacks from the failure state's row, filled before.
#include "word/automaton.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/heap.h"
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
// Dense rows take at most this much; the states beyond are sparse.
constexpr uint64_t Maxdensebytes = uint64_t{64} << 20;

// The trie while it is built: a node a state. Its children are first a
// list in ascending order of their bytes; once the nodes are numbered
// breadth first, they stand together in that order (Bfs from Firstchild
// on, their bytes in Bfsbyte).
struct Trienode {
  uint32_t Firstchild;  // 0: none (the start is no one's child)
  uint32_t Sibling;     // next child of the same parent, 0 at the end
  uint32_t Childcnt;
  uint32_t Fail;        // failure state
  uint32_t Report;      // lowest rule number ending here, or None
  uint32_t Leftlen;     // the length of that rule's left side
  uint32_t Depth;
  uint8_t Byte;         // the byte of the edge into this node
};

Trienode* Trie = nullptr;
uint32_t* Bfs = nullptr;     // the nodes breadth first
uint8_t* Bfsbyte = nullptr;  // the byte of the edge into each of them

// The child of node n on byte c, or 0 (once the nodes stand breadth first).
uint32_t Child(uint32_t n, uint8_t c) {
  const uint8_t* first = Bfsbyte + Trie[n].Firstchild;
  const uint8_t* end = first + Trie[n].Childcnt;
  const uint8_t* at = first;
  if (end - first > 8) {
    at = std::lower_bound(first, end, c);
  } else {
    while (at != end && *at < c) ++at;
  }
  return at != end && *at == c ? Bfs[at - Bfsbyte] : 0;
}

// Memory that is given back with free (so never the empty block).
void* Allocate(uint64_t bytes) {
  if (bytes > SIZE_MAX) driver::Reportoutofheap(bytes);
  return driver::Getheapmemory(bytes > 0 ? static_cast<size_t>(bytes) : 1);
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

  // The trie, in one pass over the sorted sides: path[d] is the node of
  // the previous side's first d bytes.
  Trie = static_cast<Trienode*>(Allocate((total + 1) * sizeof(Trienode)));
  auto* path = static_cast<uint32_t*>(Allocate((total + 1) * 4));
  uint32_t rootchild[256] = {};  // the start's children by byte
  uint32_t nodes = 1;
  Trie[0] = {0, 0, 0, 0, None, 0, 0, 0};
  path[0] = 0;
  const rules::Rule* prev = nullptr;
  for (uint32_t k = 0; k < cnt; ++k) {
    const uint32_t id = order[k];
    const rules::Rule* r = rules[id];
    uint32_t d = 0;  // bytes shared with the previous side
    if (prev != nullptr) {
      const uint32_t n = std::min(prev->Leftlen, r->Leftlen);
      while (d < n && prev->Leftptr[d] == r->Leftptr[d]) ++d;
    }
    for (; d < r->Leftlen; ++d) {
      const uint32_t parent = path[d];
      const uint32_t node = nodes++;
      Trie[node] = {0, 0, 0, 0, None, 0, d + 1, r->Leftptr[d]};
      // Sorted input: a new child comes after every child already there.
      if (parent == 0) {
        rootchild[r->Leftptr[d]] = node;
      } else if (Trie[parent].Firstchild == 0) {
        Trie[parent].Firstchild = node;
      } else {
        Trie[path[d + 1]].Sibling = node;  // the previous side's child here
      }
      path[d + 1] = node;
    }
    Trienode& end = Trie[path[r->Leftlen]];
    if (id < end.Report) {
      end.Report = id;
      end.Leftlen = r->Leftlen;
    }
    prev = r;
  }
  std::free(path);
  std::free(order);
  // The start's children as a list too, for the breadth-first walk.
  {
    uint32_t last = 0;
    for (int c = 0; c < 256; ++c) {
      const uint32_t child = rootchild[c];
      if (child == 0) continue;
      if (last == 0) Trie[0].Firstchild = child;
      else Trie[last].Sibling = child;
      last = child;
    }
  }

  // Breadth first: the children of every node stand together.
  Bfs = static_cast<uint32_t*>(Allocate(uint64_t{nodes} * 4));
  Bfsbyte = static_cast<uint8_t*>(Allocate(nodes));
  uint32_t* const bfs = Bfs;
  uint32_t tail = 0;
  bfs[tail] = 0;
  Bfsbyte[tail++] = 0;
  for (uint32_t head = 0; head < tail; ++head) {
    Trienode& n = Trie[bfs[head]];
    const uint32_t first = tail;
    for (uint32_t k = n.Firstchild; k != 0; k = Trie[k].Sibling) {
      Bfsbyte[tail] = Trie[k].Byte;
      bfs[tail++] = k;
    }
    n.Firstchild = first;
    n.Childcnt = tail - first;
  }
  // Failure states, and the report of the failure state when it is lower;
  // breadth first, so a failure state is done before it is used.
  for (uint32_t i = 0; i < nodes; ++i) {
    const uint32_t n = bfs[i];
    const uint32_t end = Trie[n].Firstchild + Trie[n].Childcnt;
    for (uint32_t j = Trie[n].Firstchild; j < end; ++j) {
      const uint32_t k = bfs[j];
      uint32_t f = 0;
      if (n != 0) {
        for (uint32_t g = Trie[n].Fail;; g = Trie[g].Fail) {
          f = Child(g, Bfsbyte[j]);
          if (f != 0 || g == 0) break;
        }
      }
      Trie[k].Fail = f;
      if (Trie[f].Report < Trie[k].Report) {
        Trie[k].Report = Trie[f].Report;
        Trie[k].Leftlen = Trie[f].Leftlen;
      }
    }
  }

  // The layout: columns for bytes or for classes; dense rows for as many
  // states as fit, taken breadth first, so that a dense state's failure
  // state is dense too.
  Classcnt = 1;  // class 0: the bytes that begin and continue no left side
  for (int b = 0; b < 256; ++b) Classof[b] = used[b] ? Classcnt++ : 0;
  const bool bytewide = uint64_t{nodes} * (Rowhead + 256) * 4 <= Maxbytecolumnsbytes &&
                        !Stepsearchtesting.Isclasscolumns;
  if (bytewide) {
    Classcnt = 256;
    for (int b = 0; b < 256; ++b) Classof[b] = static_cast<uint32_t>(b);
  }
  const uint64_t stride = Rowhead + Classcnt;
  uint64_t dense = Maxdensebytes / (stride * 4);
  if (Stepsearchtesting.Densestates != 0) dense = Stepsearchtesting.Densestates;
  if (dense > nodes) dense = nodes;
  if (dense == 0) dense = 1;
  // Rows follow the order in which the rules, from the first, reach the
  // states: each left side's states mostly in a row, and those of the
  // first rules, which a step tries first, together. touch[i] is the node
  // reached i-th.
  auto* touch = static_cast<uint32_t*>(Allocate(uint64_t{nodes} * 4));
  auto* state = static_cast<uint32_t*>(Allocate(uint64_t{nodes} * 4));
  std::memset(state, 0, uint64_t{nodes} * 4);  // 0: not reached yet
  uint32_t touched = 0;
  touch[touched++] = 0;
  for (uint32_t id = 0; id < cnt; ++id) {
    uint32_t n = 0;
    for (uint32_t j = 0; j < rules[id]->Leftlen; ++j) {
      n = Child(n, rules[id]->Leftptr[j]);
      if (state[n] == 0) {
        state[n] = 1;
        touch[touched++] = n;
      }
    }
  }
  // Offsets: the state of every node, dense rows first.
  std::memset(state, 0xff, uint64_t{nodes} * 4);           // None: sparse
  for (uint32_t i = 0; i < dense; ++i) state[bfs[i]] = 0;  // dense
  uint64_t words = 0;
  for (uint32_t i = 0; i < nodes; ++i) {
    const uint32_t n = touch[i];
    if (state[n] == None) continue;
    state[n] = static_cast<uint32_t>(words);
    words += stride;
  }
  for (uint32_t i = 0; i < nodes; ++i) {
    const uint32_t n = touch[i];
    if (state[n] != None) continue;
    const uint32_t edges = Trie[n].Childcnt;
    if (words >= None) driver::Reportoutofheap(words * 4);
    state[n] = static_cast<uint32_t>(words);
    words += Sparsehead + (edges + 3) / 4 + edges;
  }
  std::free(touch);
  if (words >= None) driver::Reportoutofheap(words * 4);
  Table = static_cast<uint32_t*>(Allocate(words * 4));
  Densewords = static_cast<uint32_t>(dense * stride);
  Statecnt = nodes;
  Tablelayout = dense < nodes ? Layout::Mixed : bytewide ? Layout::Bytes : Layout::Classes;

  for (uint32_t i = 0; i < nodes; ++i) {
    const uint32_t n = bfs[i];
    const Trienode& t = Trie[n];
    uint32_t* row = Table + state[n];
    row[Rowreport] = t.Report;
    row[Rowleftlen] = t.Leftlen;
    row[Rowdepth] = t.Depth;
    if (i < dense) {
      // The failure state's row, filled before; then the own edges.
      if (n == 0) {
        std::memset(row + Rowhead, 0, Classcnt * 4);
      } else {
        std::memcpy(row + Rowhead, Table + state[t.Fail] + Rowhead, Classcnt * 4);
      }
      for (uint32_t j = t.Firstchild; j < t.Firstchild + t.Childcnt; ++j) {
        row[Rowhead + Classof[Bfsbyte[j]]] = state[bfs[j]];
      }
    } else {
      const uint32_t edges = t.Childcnt;
      row[Rowfail] = state[t.Fail];
      row[Rowedgecnt] = edges;
      auto* bytes = reinterpret_cast<uint8_t*>(row + Sparsehead);
      std::memset(bytes, 0, (edges + 3) / 4 * 4);
      std::memcpy(bytes, Bfsbyte + t.Firstchild, edges);
      uint32_t* next = row + Sparsehead + (edges + 3) / 4;
      for (uint32_t e = 0; e < edges; ++e) next[e] = state[bfs[t.Firstchild + e]];
    }
  }
  std::free(state);
  std::free(Bfs);
  std::free(Bfsbyte);
  std::free(Trie);
  Trie = nullptr;
  Bfs = nullptr;
  Bfsbyte = nullptr;
}

void Freeautomaton() {
  std::free(Table);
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
  std::free(rows);
  return out;
}

}  // namespace word
