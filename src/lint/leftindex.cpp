#include "lint/leftindex.h"

#include <algorithm>

namespace lint {

namespace {

// A node of the trie of all left sides. Index 0 is the root, which is no
// one's child, so 0 also stands for "no node".
struct Node {
  uint32_t Firstchild;
  uint32_t Nextsibling;
  uint32_t Fail;     // the node of the longest proper suffix that is in the trie
  uint32_t Minrule;  // see Linkfailures
  uint8_t Byte;      // the byte of the edge into it
};

std::vector<Node> Nodes;
uint32_t Rootchild[256];  // the root branches widely: its children by byte

uint32_t Child(uint32_t u, uint8_t b) {
  if (u == 0) return Rootchild[b];
  for (uint32_t v = Nodes[u].Firstchild; v != 0; v = Nodes[v].Nextsibling) {
    if (Nodes[v].Byte == b) return v;
  }
  return 0;
}

// Adds the path of a side; returns the node where it ends. Its Minrule is
// the first rule whose side ends there: rules come in order.
uint32_t Addside(const Side& s, uint32_t rule) {
  uint32_t u = 0;
  for (uint32_t k = 0; k < s.Len; ++k) {
    uint8_t b = s.Ptr[k];
    uint32_t v = Child(u, b);
    if (v == 0) {
      v = static_cast<uint32_t>(Nodes.size());
      Nodes.push_back({0, 0, 0, Norule, b});
      if (u == 0) {
        Rootchild[b] = v;
      } else {
        Nodes[v].Nextsibling = Nodes[u].Firstchild;
        Nodes[u].Firstchild = v;
      }
    }
    u = v;
  }
  if (Nodes[u].Minrule == Norule) Nodes[u].Minrule = rule;
  return u;
}

// Failure links in breadth-first order. A node's failure target is
// shallower, so its Minrule is final when the node takes it over: Minrule
// becomes the first rule whose side is a suffix of the node's string. Then,
// in the same order, parents first, each node takes over its parent's: the
// first rule whose side occurs anywhere in the node's string, since each
// occurrence ends at some prefix of it.
void Linkfailures() {
  std::vector<uint32_t> queue;
  std::vector<uint32_t> parent;  // of queue[k]
  queue.reserve(Nodes.size());
  parent.reserve(Nodes.size());
  for (uint32_t b = 0; b < 256; ++b) {
    if (Rootchild[b] != 0) {
      queue.push_back(Rootchild[b]);
      parent.push_back(0);
    }
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    uint32_t u = queue[head];
    for (uint32_t v = Nodes[u].Firstchild; v != 0; v = Nodes[v].Nextsibling) {
      uint8_t b = Nodes[v].Byte;
      uint32_t f = Nodes[u].Fail;
      uint32_t w;
      while ((w = Child(f, b)) == 0 && f != 0) f = Nodes[f].Fail;
      Nodes[v].Fail = w;
      Nodes[v].Minrule = std::min(Nodes[v].Minrule, Nodes[w].Minrule);
      queue.push_back(v);
      parent.push_back(u);
    }
  }
  for (size_t k = 0; k < queue.size(); ++k) {
    Node& v = Nodes[queue[k]];
    v.Minrule = std::min(v.Minrule, Nodes[parent[k]].Minrule);
  }
}

}  // namespace

std::vector<uint32_t> Findcoveringrules(const std::vector<Side>& sides) {
  std::vector<uint32_t> cover(sides.size(), Norule);
  uint64_t total = 0;
  uint32_t firstempty = Norule;
  for (size_t j = 0; j < sides.size(); ++j) {
    total += sides[j].Len;
    if (sides[j].Len == 0 && firstempty == Norule) firstempty = static_cast<uint32_t>(j);
  }
  // Node numbers are 32-bit; left sides of 4 GiB in all are not indexed.
  if (sides.size() >= Norule || total >= Norule) return cover;

  Nodes.clear();
  Nodes.reserve(static_cast<size_t>(total) + 1);
  Nodes.push_back({0, 0, 0, Norule, 0});
  std::fill(std::begin(Rootchild), std::end(Rootchild), 0u);
  std::vector<uint32_t> end(sides.size(), 0);
  for (size_t j = 0; j < sides.size(); ++j) {
    end[j] = Addside(sides[j], static_cast<uint32_t>(j));
  }
  Linkfailures();

  // A side is a path of the trie, so the sides that occur in it are those
  // that the Minrule of its end covers, itself or an equal side included
  // (so m <= j); the empty side occurs in every side.
  for (size_t j = 0; j < sides.size(); ++j) {
    uint32_t m = sides[j].Len > 0 ? Nodes[end[j]].Minrule : Norule;
    m = std::min(m, firstempty);
    if (m < j) cover[j] = m;
  }
  Nodes.clear();
  Nodes.shrink_to_fit();
  return cover;
}

}  // namespace lint
