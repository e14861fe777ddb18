// Many sides are sorted by their first eight bytes, packed big-endian in a
// word, with a radix sort that reads each side once; only the runs that
// agree on those bytes are then sorted by comparing the sides. A
// comparison sort of all sides would read far into memory for each of its
// n log n comparisons, which is what made large rule sets slow to index.
#include "rules/sideorder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver/diagnostics.h"
#include "driver/heap.h"

namespace rules {

namespace {

// Below this many sides a comparison sort costs less than the radix
// sort's passes over its counters.
constexpr uint32_t Minradixcnt = 4096;

void Comparesort(const Sideref* sides, Sidehead* lo, Sidehead* hi) {
  std::stable_sort(lo, hi, [sides](const Sidehead& a, const Sidehead& b) {
    if (a.Head != b.Head) return a.Head < b.Head;
    const Sideref& x = sides[a.Id];
    const Sideref& y = sides[b.Id];
    const uint32_t n = std::min(x.Len, y.Len);
    const int c = n > 0 ? std::memcmp(x.Ptr, y.Ptr, n) : 0;
    return c < 0 || (c == 0 && x.Len < y.Len);
  });
}

// A stable sort of keyed by Head, sixteen bits a pass from the lowest;
// a pass where every key has the same digit is left out. Gives the
// sorted array, keyed or spare.
Sidehead* Radixsort(Sidehead* keyed, Sidehead* spare, uint32_t cnt) {
  auto* count = static_cast<uint32_t*>(driver::Getheapmemory(65536 * 4));
  for (int shift = 0; shift < 64; shift += 16) {
    std::memset(count, 0, 65536 * 4);
    for (uint32_t i = 0; i < cnt; ++i) ++count[(keyed[i].Head >> shift) & 0xffff];
    if (count[(keyed[0].Head >> shift) & 0xffff] == cnt) continue;
    uint32_t sum = 0;
    for (uint32_t d = 0; d < 65536; ++d) {
      const uint32_t size = count[d];
      count[d] = sum;
      sum += size;
    }
    for (uint32_t i = 0; i < cnt; ++i) spare[count[(keyed[i].Head >> shift) & 0xffff]++] = keyed[i];
    std::swap(keyed, spare);
  }
  driver::Freeheapmemory(count);
  return keyed;
}

}  // namespace

Sidehead* Sortsideheads(const Sideref* sides, uint32_t cnt) {
  if (uint64_t{cnt} * sizeof(Sidehead) > SIZE_MAX)
    driver::Reportoutofheap(uint64_t{cnt} * sizeof(Sidehead));
  const size_t bytes = size_t{cnt} * sizeof(Sidehead);
  auto* keyed = static_cast<Sidehead*>(driver::Getbulkmemory(bytes));
  for (uint32_t id = 0; id < cnt; ++id) {
    uint64_t key = 0;
    const uint32_t n = std::min<uint32_t>(sides[id].Len, 8);
    for (uint32_t j = 0; j < n; ++j) key |= uint64_t{sides[id].Ptr[j]} << (56 - 8 * j);
    keyed[id] = {key, id, sides[id].Len};
  }
  if (cnt < Minradixcnt) {
    Comparesort(sides, keyed, keyed + cnt);
    return keyed;
  }
  auto* spare = static_cast<Sidehead*>(driver::Getbulkmemory(bytes));
  Sidehead* sorted = Radixsort(keyed, spare, cnt);
  // Equal keys: sides that share their first eight bytes, or fewer when
  // one is shorter and the other goes on with zero bytes.
  for (uint32_t lo = 0; lo < cnt;) {
    uint32_t hi = lo + 1;
    while (hi < cnt && sorted[hi].Head == sorted[lo].Head) ++hi;
    if (hi - lo > 1) Comparesort(sides, sorted + lo, sorted + hi);
    lo = hi;
  }
  driver::Freeheapmemory(sorted == keyed ? spare : keyed);
  return sorted;
}

void Sortsides(const Sideref* sides, uint32_t cnt, uint32_t* order) {
  Sidehead* sorted = Sortsideheads(sides, cnt);
  for (uint32_t i = 0; i < cnt; ++i) order[i] = sorted[i].Id;
  driver::Freeheapmemory(sorted);
}

}  // namespace rules
