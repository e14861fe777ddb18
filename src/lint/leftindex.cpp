#include "lint/leftindex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver/heap.h"

namespace lint {

namespace {

// The index of many long sides takes tens of megabytes, filled once and
// then read all over: its arrays come from the heap's bulk routine, which
// puts large blocks on large pages.
template <class T>
struct Bulkallocator {
  using value_type = T;
  Bulkallocator() = default;
  template <class U>
  Bulkallocator(const Bulkallocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(driver::Getbulkmemory(n * sizeof(T))); }
  void deallocate(T* p, size_t) { std::free(p); }
  template <class U>
  bool operator==(const Bulkallocator<U>&) const { return true; }
};

template <class T>
using Bulkvector = std::vector<T, Bulkallocator<T>>;

// The trie of all left sides, numbered breadth first with the children of
// a node side by side in byte order: the children of u are the nodes
// First[u] .. First[u + 1] - 1, and the bytes of their edges lie together
// in Byte, so a failure link that asks a node for a child it lacks reads
// one short run of bytes instead of chasing a list through memory. Node 0
// is the root, which is no one's child, so 0 also stands for "no node".
struct Trie {
  Bulkvector<uint8_t> Byte;      // of the edge into the node
  Bulkvector<uint32_t> First;    // one more entry than nodes
  Bulkvector<uint32_t> Fail;     // the longest proper suffix in the trie
  Bulkvector<uint32_t> Minrule;  // see Linkfailures
};

uint32_t Child(const Trie& t, uint32_t u, uint8_t b) {
  const uint8_t* lo = t.Byte.data() + t.First[u];
  const uint8_t* hi = t.Byte.data() + t.First[u + 1];
  if (hi - lo > 16) {
    lo = std::lower_bound(lo, hi, b);
  } else {
    while (lo < hi && *lo < b) ++lo;
  }
  return lo < hi && *lo == b ? static_cast<uint32_t>(lo - t.Byte.data()) : 0;
}

// Builds the trie level by level from the sides in sorted order: the sides
// through a node are a run of that order, and the runs of its children
// follow one another in it. end[j] becomes the node where side j ends;
// a node's Minrule the first rule whose side ends there.
void Buildtrie(const std::vector<Side>& sides, uint32_t total, Trie& t, std::vector<uint32_t>& end) {
  // Each level reads a byte of every side still long enough: the first
  // eight come from the heads in sorted order, so those reads run through
  // memory instead of jumping.
  rules::Sidehead* sorted = rules::Sortsideheads(sides.data(), static_cast<uint32_t>(sides.size()));

  struct Run {
    uint32_t Lo, Hi;  // in sorted
  };
  std::vector<Run> level{{0, static_cast<uint32_t>(sides.size())}};
  std::vector<Run> next;
  t.Byte.reserve(total + 1);  // a node a byte at most
  t.Minrule.reserve(total + 1);
  t.First.reserve(total + 2);
  t.Byte.push_back(0);
  t.Minrule.push_back(Norule);
  for (uint32_t depth = 0; !level.empty(); ++depth) {
    next.clear();
    for (const Run& r : level) {
      const uint32_t u = static_cast<uint32_t>(t.First.size());
      t.First.push_back(static_cast<uint32_t>(t.Byte.size()));
      uint32_t i = r.Lo;
      for (; i < r.Hi && sorted[i].Len == depth; ++i) {  // shorter sides sort first
        end[sorted[i].Id] = u;
        if (depth > 0) t.Minrule[u] = std::min(t.Minrule[u], sorted[i].Id);
      }
      while (i < r.Hi) {
        const uint8_t b = rules::Sidebyte(sides.data(), sorted[i], depth);
        uint32_t k = i + 1;
        while (k < r.Hi && rules::Sidebyte(sides.data(), sorted[k], depth) == b) ++k;
        t.Byte.push_back(b);
        t.Minrule.push_back(Norule);
        next.push_back({i, k});
        i = k;
      }
    }
    level.swap(next);
  }
  t.First.push_back(static_cast<uint32_t>(t.Byte.size()));
  std::free(sorted);
}

// Failure links in breadth-first order; a node's failure target is
// shallower, so it is done before the node. Minrule becomes the first rule
// whose side occurs anywhere in the node's string: such an occurrence ends
// at the node (the side is the node's string or a suffix of it, found
// along the failure target's string) or before it (in the parent's).
void Linkfailures(Trie& t) {
  const uint32_t nodes = static_cast<uint32_t>(t.Byte.size());
  t.Fail.assign(nodes, 0);
  for (uint32_t u = 0; u < nodes; ++u) {
    for (uint32_t v = t.First[u]; v < t.First[u + 1]; ++v) {
      uint32_t w = 0;
      if (u != 0) {
        const uint8_t b = t.Byte[v];
        uint32_t f = t.Fail[u];
        while ((w = Child(t, f, b)) == 0 && f != 0) f = t.Fail[f];
      }
      t.Fail[v] = w;
      t.Minrule[v] = std::min({t.Minrule[v], t.Minrule[u], t.Minrule[w]});
    }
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

  Trie t;
  std::vector<uint32_t> end(sides.size(), 0);
  Buildtrie(sides, static_cast<uint32_t>(total), t, end);
  Linkfailures(t);

  // A side is a path of the trie, so the sides that occur in it are those
  // that the Minrule of its end covers, itself or an equal side included
  // (so m <= j); the empty side occurs in every side.
  for (size_t j = 0; j < sides.size(); ++j) {
    uint32_t m = sides[j].Len > 0 ? t.Minrule[end[j]] : Norule;
    m = std::min(m, firstempty);
    if (m < j) cover[j] = m;
  }
  return cover;
}

}  // namespace lint
