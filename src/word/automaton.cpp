// Building the automaton: a trie of the left sides, numbered breadth
// first, whose missing edges are then filled in from the failure links, so
// that every state has a next state for every byte.
#include "word/automaton.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/heap.h"
#include "word/word_testing.h"

namespace word {

uint32_t* Table = nullptr;
uint32_t Statecnt = 0;
uint32_t Classcnt = 0;
uint32_t Classof[256];
bool Bytecolumns = false;

namespace {

// Beyond this the rule set is searched by the direct scan.
constexpr uint64_t Maxtablebytes = uint64_t{256} << 20;
// A table up to this size gets a column for every byte, which spares the
// walk the lookup of the class.
constexpr uint64_t Maxbytecolumnsbytes = uint64_t{256} << 10;

}  // namespace

bool Buildautomaton(const rules::Rule* const* rules, uint32_t cnt) {
  bool used[256] = {};
  uint64_t states = 1;
  for (uint32_t id = 0; id < cnt; ++id) {
    const rules::Rule* r = rules[id];
    states += r->Leftlen;
    for (uint32_t j = 0; j < r->Leftlen; ++j) used[r->Leftptr[j]] = true;
  }
  Classcnt = 1;  // class 0: the bytes that begin and continue no left side
  for (int b = 0; b < 256; ++b) Classof[b] = used[b] ? Classcnt++ : 0;
  Bytecolumns = states * (Rowhead + 256) * 4 <= Maxbytecolumnsbytes &&
                !Stepsearchtesting.Isclasscolumns;
  if (Bytecolumns) {
    Classcnt = 256;
    for (int b = 0; b < 256; ++b) Classof[b] = static_cast<uint32_t>(b);
  }
  const uint64_t stride = Rowhead + Classcnt;
  if (states * stride * 4 > Maxtablebytes || states * stride >= None) return false;
  const size_t words = static_cast<size_t>(states * stride);
  Table = static_cast<uint32_t*>(driver::Getheapmemory(words * 4));
  std::memset(Table, 0, words * 4);

  // The trie; a missing child is 0, as no edge leads back to the start.
  uint32_t rows = 1;
  Table[Rowreport] = None;
  for (uint32_t id = 0; id < cnt; ++id) {
    const rules::Rule* r = rules[id];
    uint32_t row = 0;
    for (uint32_t j = 0; j < r->Leftlen; ++j) {
      uint32_t& next = Table[row + Rowhead + Classof[r->Leftptr[j]]];
      if (next == 0) {
        next = static_cast<uint32_t>(rows * stride);
        Table[next + Rowreport] = None;
        Table[next + Rowdepth] = j + 1;
        ++rows;
      }
      row = next;
    }
    if (id < Table[row + Rowreport]) {  // the first of equal left sides
      Table[row + Rowreport] = id;
      Table[row + Rowleftlen] = r->Leftlen;
    }
  }

  // Breadth first, every state takes over what its failure state reports
  // when that is lower, and the edges its own trie node lacks.
  auto* fail = static_cast<uint32_t*>(driver::Getheapmemory(rows * sizeof(uint32_t)));
  auto* queue = static_cast<uint32_t*>(driver::Getheapmemory(rows * sizeof(uint32_t)));
  uint32_t head = 0, tail = 0;
  for (uint32_t c = 0; c < Classcnt; ++c) {
    uint32_t child = Table[Rowhead + c];
    if (child != 0) {
      fail[child / stride] = 0;
      queue[tail++] = child;
    }
  }
  while (head < tail) {
    uint32_t row = queue[head++];
    uint32_t f = fail[row / stride];
    if (Table[f + Rowreport] < Table[row + Rowreport]) {  // a shorter left side ends here too
      Table[row + Rowreport] = Table[f + Rowreport];
      Table[row + Rowleftlen] = Table[f + Rowleftlen];
    }
    for (uint32_t c = 0; c < Classcnt; ++c) {
      uint32_t& child = Table[row + Rowhead + c];
      if (child != 0) {
        fail[child / stride] = Table[f + Rowhead + c];
        queue[tail++] = child;
      } else {
        child = Table[f + Rowhead + c];
      }
    }
  }
  std::free(fail);
  std::free(queue);
  Statecnt = rows;
  return true;
}

void Freeautomaton() {
  std::free(Table);
  Table = nullptr;
  Statecnt = 0;
}

std::string Dumpautomaton() {
  // A line a state, in row order: its index, what it reports, its depth,
  // and the bytes that lead to states other than the start.
  std::string out;
  const uint32_t stride = Rowhead + Classcnt;
  char buf[64];
  for (uint32_t row = 0; row < Statecnt * stride; row += stride) {
    const uint32_t rep = Table[row + Rowreport];
    if (rep == None) {
      std::snprintf(buf, sizeof buf, "%u rep=- depth=%u:", row / stride, Table[row + Rowdepth]);
    } else {
      std::snprintf(buf, sizeof buf, "%u rep=%u/%u depth=%u:", row / stride, rep,
                    Table[row + Rowleftlen], Table[row + Rowdepth]);
    }
    out += buf;
    for (int b = 0; b < 256; ++b) {
      const uint32_t next = Table[row + Rowhead + Classof[b]];
      if (next == 0) continue;
      if (b > 32 && b < 127) {
        std::snprintf(buf, sizeof buf, " %c>%u", b, next / stride);
      } else {
        std::snprintf(buf, sizeof buf, " #%d>%u", b, next / stride);
      }
      out += buf;
    }
    out += '\n';
  }
  return out;
}

}  // namespace word
