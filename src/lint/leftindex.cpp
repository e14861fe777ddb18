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

// The child of u by byte b, or 0. Its place among the children is counted
// rather than searched for: a count has no branch to guess wrong, and the
// compiler does it many bytes at a time; only a node with very many
// children is searched.
uint32_t Child(const Trie& t, uint32_t u, uint8_t b) {
  const uint32_t lo = t.First[u];
  const uint32_t n = t.First[u + 1] - lo;
  const uint8_t* bytes = t.Byte.Ptr + lo;
  uint32_t k = 0;
  if (n > 64) {
    k = static_cast<uint32_t>(std::lower_bound(bytes, bytes + n, b) - bytes);
  } else {
    for (uint32_t i = 0; i < n; ++i) k += bytes[i] < b;
  }
  return k < n && bytes[k] == b ? lo + k : 0;
}

// How many nodes or sides ahead the passes below fetch what they will read
// far away in memory: a large trie does not fit in the caches, and its
// reads would otherwise wait one after the other.
constexpr uint32_t Ahead = 16;

// Builds the trie level by level from the sides of order (their numbers,
// ascending, with total bytes in all) in sorted order: the sides through a
// node are a run of that order, and the runs of its children follow one
// another in it. Gives the sides in that order, each with its rule number
// as Id, to be given back with driver::Freeheapmemory; ends[i] becomes the
// node where the side at i ends, and a node's Minrule the first rule whose
// side ends there.
rules::Sidehead* Buildtrie(const std::vector<Side>& sides, const std::vector<uint32_t>& order,
                           uint32_t total, Trie& t, std::vector<uint32_t>& ends) {
  // Each level reads a byte of every side still long enough: the first
  // eight come from the heads in sorted order, so those reads run through
  // memory instead of jumping.
  std::vector<Side> chosen(order.size());
  for (size_t i = 0; i < order.size(); ++i) chosen[i] = sides[order[i]];
  const uint32_t cnt = static_cast<uint32_t>(chosen.size());
  rules::Sidehead* sorted = rules::Sortsideheads(chosen.data(), cnt);
  for (uint32_t i = 0; i < cnt; ++i) {
    if (i + Ahead < cnt) __builtin_prefetch(&order[sorted[i + Ahead].Id]);
    sorted[i].Id = order[sorted[i].Id];
  }
  ends.assign(cnt, 0);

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
        ends[i] = u;
        if (depth > 0) t.Minrule[u] = std::min(t.Minrule[u], sorted[i].Id);
      }
      while (i < r.Hi) {
        const uint8_t b = rules::Sidebyte(sides.data(), sorted[i], depth);
        uint32_t k = i + 1;
        while (k < r.Hi && rules::Sidebyte(sides.data(), sorted[k], depth) == b) ++k;
        t.Byte.Push(b);
        t.Minrule.Push(Norule);
        next.push_back({i, k});
        i = k;
      }
    }
    level.swap(next);
  }
  t.First.Push(static_cast<uint32_t>(t.Byte.Cnt));
  return sorted;
}

// Failure links in breadth-first order; a node's failure target is
// shallower, so it is done before the node. The children of u find theirs
// among the children of u's own failure target, whose row is fetched
// ahead: Fail[x] is known once x's parent is done, so for every x below
// First[u].
void Linkfailures(Trie& t) {
  const uint32_t nodes = static_cast<uint32_t>(t.Byte.Cnt);
  t.Fail.Reserve(nodes);
  t.Fail.Cnt = nodes;
  t.Fail[0] = 0;
  for (uint32_t u = 0; u < nodes; ++u) {
    if (u + 2 * Ahead < t.First[u]) __builtin_prefetch(&t.First[t.Fail[u + 2 * Ahead]]);
    if (u + Ahead < t.First[u]) __builtin_prefetch(t.Byte.Ptr + t.First[t.Fail[u + Ahead]]);
    for (uint32_t v = t.First[u]; v < t.First[u + 1]; ++v) {
      uint32_t w = 0;
      if (u != 0) {
        const uint8_t b = t.Byte[v];
        uint32_t f = t.Fail[u];
        while ((w = Child(t, f, b)) == 0 && f != 0) f = t.Fail[f];
      }
      t.Fail[v] = w;
    }
  }
}

// Minrule becomes the first rule whose side occurs anywhere in the node's
// string: such an occurrence ends at the node (the side is the node's
// string or a suffix of it, found along the failure target's string) or
// before it (in the parent's). Both are shallower, so done before.
void Spreadminrules(Trie& t) {
  const uint32_t nodes = static_cast<uint32_t>(t.Byte.Cnt);
  for (uint32_t u = 0; u < nodes; ++u) {
    const uint32_t up = t.Minrule[u];
    for (uint32_t v = t.First[u]; v < t.First[u + 1]; ++v) {
      if (v + Ahead < nodes) __builtin_prefetch(&t.Minrule[t.Fail[v + Ahead]]);
      t.Minrule[v] = std::min({t.Minrule[v], up, t.Minrule[t.Fail[v]]});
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
  std::vector<uint32_t> ends;
  rules::Sidehead* sorted = Buildtrie(sides, order, static_cast<uint32_t>(total), t, ends);
  Linkfailures(t);
  Spreadminrules(t);

  // A side of the trie is a path of it, so the sides that occur in it are
  // those that the Minrule of its end covers, itself or an equal side
  // included (so m <= j); the empty side occurs in every side. The others
  // are read through the automaton.
  for (uint32_t i = 0; i < patterncnt; ++i) {
    if (i + Ahead < patterncnt) __builtin_prefetch(&cover[sorted[i + Ahead].Id], 1);
    const uint32_t j = sorted[i].Id;
    const uint32_t m = std::min(t.Minrule[ends[i]], firstempty);
    if (m < j) cover[j] = m;
  }
  driver::Freeheapmemory(sorted);
  for (size_t j = 0; j < sides.size(); ++j) {
    if (ispattern[j]) continue;
    uint32_t m = sides[j].Len > 0 ? Firstoccurring(t, sides[j]) : Norule;
    m = std::min(m, firstempty);
    if (m < j) cover[j] = m;
  }
  t.Release();
  return cover;
}

}  // namespace lint
