#include "lint/leftindex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver/growarray.h"
#include "driver/heap.h"
#include "rules/sideorder.h"

namespace lint {

namespace {

// The trie of the left sides that can occur in a later one, numbered breadth first with the
// children of a node side by side in byte order: the children of u are the nodes First[u] ..
// First[u + 1] - 1, and the bytes of their edges lie together in Byte, so a failure link that asks
// a node for a child it lacks reads one short run of bytes instead of chasing a list through
// memory. Node 0 is the root, which is no one's child, so 0 also stands for "no node". The arrays
// of a large trie are filled once and then read all over, so they come in large pages
// (driver::Growarray takes them so).
struct Trie {
  driver::Growarray<uint8_t> Byte;      // of the edge into the node
  driver::Growarray<uint32_t> First;    // one more entry than nodes
  driver::Growarray<uint32_t> Fail;     // the longest proper suffix in the trie
  driver::Growarray<uint32_t> Minrule;  // see Linkfailures

  void Release() {
    Byte.Release();
    First.Release();
    Fail.Release();
    Minrule.Release();
  }
};

uint32_t Child(const Trie& t, uint32_t u, uint8_t b) {
  const uint8_t* lo = t.Byte.Ptr + t.First[u];
  const uint8_t* hi = t.Byte.Ptr + t.First[u + 1];
  if (hi - lo > 16) {
    lo = std::lower_bound(lo, hi, b);
  } else {
    while (lo < hi && *lo < b) ++lo;
  }
  return lo < hi && *lo == b ? static_cast<uint32_t>(lo - t.Byte.Ptr) : 0;
}

// Builds the trie level by level from the sides of order (their numbers,
// ascending, with total bytes in all) in sorted order: the sides through a
// node are a run of that order, and the runs of its children follow one
// another in it. end[j] becomes the node where side j ends; a node's
// Minrule the first rule whose side ends there.
void Buildtrie(const std::vector<Side>& sides, const std::vector<uint32_t>& order, uint32_t total,
               Trie& t, std::vector<uint32_t>& end) {
  // Each level reads a byte of every side still long enough: the first
  // eight come from the heads in sorted order, so those reads run through
  // memory instead of jumping.
  std::vector<Side> chosen(order.size());
  for (size_t i = 0; i < order.size(); ++i) chosen[i] = sides[order[i]];
  const uint32_t cnt = static_cast<uint32_t>(chosen.size());
  rules::Sidehead* sorted = rules::Sortsideheads(chosen.data(), cnt);

  struct Run {
    uint32_t Lo, Hi;  // in sorted
  };
  std::vector<Run> level{{0, cnt}};
  std::vector<Run> next;
  t.Byte.Reserve(uint64_t{total} + 1);  // a node a byte at most
  t.Minrule.Reserve(uint64_t{total} + 1);
  t.First.Reserve(uint64_t{total} + 2);
  t.Byte.Push(0);
  t.Minrule.Push(Norule);
  for (uint32_t depth = 0; !level.empty(); ++depth) {
    next.clear();
    for (const Run& r : level) {
      const uint32_t u = static_cast<uint32_t>(t.First.Cnt);
      t.First.Push(static_cast<uint32_t>(t.Byte.Cnt));
      uint32_t i = r.Lo;
      for (; i < r.Hi && sorted[i].Len == depth; ++i) {  // shorter sides sort first
        const uint32_t j = order[sorted[i].Id];
        end[j] = u;
        if (depth > 0) t.Minrule[u] = std::min(t.Minrule[u], j);
      }
      while (i < r.Hi) {
        const uint8_t b = rules::Sidebyte(chosen.data(), sorted[i], depth);
        uint32_t k = i + 1;
        while (k < r.Hi && rules::Sidebyte(chosen.data(), sorted[k], depth) == b) ++k;
        t.Byte.Push(b);
        t.Minrule.Push(Norule);
        next.push_back({i, k});
        i = k;
      }
    }
    level.swap(next);
  }
  t.First.Push(static_cast<uint32_t>(t.Byte.Cnt));
  driver::Freeheapmemory(sorted);
}

// Failure links in breadth-first order; a node's failure target is
// shallower, so it is done before the node. Minrule becomes the first rule
// whose side occurs anywhere in the node's string: such an occurrence ends
// at the node (the side is the node's string or a suffix of it, found
// along the failure target's string) or before it (in the parent's).
void Linkfailures(Trie& t) {
  const uint32_t nodes = static_cast<uint32_t>(t.Byte.Cnt);
  t.Fail.Reserve(nodes);
  t.Fail.Cnt = nodes;
  t.Fail[0] = 0;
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

// The first rule whose side occurs in text, by a walk of the automaton.
uint32_t Firstoccurring(const Trie& t, const Side& text) {
  uint32_t m = Norule;
  uint32_t u = 0;
  for (uint32_t k = 0; k < text.Len; ++k) {
    const uint8_t b = text.Ptr[k];
    uint32_t v;
    while ((v = Child(t, u, b)) == 0 && u != 0) u = t.Fail[u];
    u = v;
    m = std::min(m, t.Minrule[u]);
  }
  return m;
}

}  // namespace

std::vector<uint32_t> Findcoveringrules(const std::vector<Side>& sides) {
  std::vector<uint32_t> cover(sides.size(), Norule);
  uint32_t firstempty = Norule;
  for (size_t j = 0; j < sides.size(); ++j) {
    if (sides[j].Len == 0) {
      firstempty = static_cast<uint32_t>(j);
      break;
    }
  }
  // Only a side that is no longer than a later one can occur in another
  // side that counts, so only those go into the trie: the others are read
  // through the automaton instead. A file with one long side so takes no
  // trie the size of that side.
  std::vector<bool> ispattern(sides.size(), false);
  uint64_t total = 0;
  uint32_t patterncnt = 0;
  uint32_t longestafter = 0;  // of the sides after j
  for (size_t j = sides.size(); j-- > 0;) {
    const uint32_t len = sides[j].Len;
    if (len > 0 && len <= longestafter) {
      ispattern[j] = true;
      ++patterncnt;
      total += len;
    }
    longestafter = std::max(longestafter, len);
  }
  std::vector<uint32_t> order;  // the sides of the trie, ascending
  order.reserve(patterncnt);
  for (size_t j = 0; j < sides.size(); ++j) {
    if (ispattern[j]) order.push_back(static_cast<uint32_t>(j));
  }
  // Node numbers are 32-bit; left sides of 4 GiB in all are not indexed.
  if (sides.size() >= Norule || total >= Norule) return cover;

  Trie t;
  std::vector<uint32_t> end(sides.size(), 0);
  Buildtrie(sides, order, static_cast<uint32_t>(total), t, end);
  Linkfailures(t);

  // A side of the trie is a path of it, so the sides that occur in it are
  // those that the Minrule of its end covers, itself or an equal side
  // included (so m <= j); the empty side occurs in every side.
  for (size_t j = 0; j < sides.size(); ++j) {
    uint32_t m = Norule;
    if (ispattern[j]) {
      m = t.Minrule[end[j]];
    } else if (sides[j].Len > 0) {
      m = Firstoccurring(t, sides[j]);
    }
    m = std::min(m, firstempty);
    if (m < j) cover[j] = m;
  }
  t.Release();
  return cover;
}

}  // namespace lint
