// The order of left sides against a comparison sort of the same strings.
#include "rules/sideorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> Sorted(const std::vector<std::string>& sides) {
  std::vector<rules::Sideref> refs;
  for (const std::string& s : sides) {
    refs.push_back({reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size())});
  }
  std::vector<uint32_t> order(sides.size());
  rules::Sortsides(refs.data(), static_cast<uint32_t>(refs.size()), order.data());
  return order;
}

// std::string compares its bytes as unsigned, a string before the longer
// ones it begins: the order wanted, with equal ones kept by number.
std::vector<uint32_t> Reference(const std::vector<std::string>& sides) {
  std::vector<uint32_t> order(sides.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return sides[a] < sides[b]; });
  return order;
}

TEST(Sideorder, Cases) {
  const struct {
    std::vector<std::string> Sides;
    std::vector<uint32_t> Order;
  } cases[] = {
      {{}, {}},
      {{"b", "a", ""}, {2, 1, 0}},
      {{"ab", "a", "ab", "a"}, {1, 3, 0, 2}},
      {{std::string("a\0", 2), "a", std::string("\xff", 1), std::string("\0", 1)}, {3, 1, 0, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(c.Sides), c.Order);
}

// Enough sides for the radix sort, alike where it cannot tell them apart:
// zero bytes after a shorter side, equal first eight bytes, equal sides.
TEST(Sideorder, ManySidesAsAComparisonSortOrdersThem) {
  std::mt19937 rng(3);
  for (const int alphabet : {2, 26, 256}) {
    std::vector<std::string> sides;
    for (int i = 0; i < 20000; ++i) {
      std::string s(rng() % 13, 'a');
      for (char& ch : s)
        ch = alphabet == 2 ? "\0a"[rng() % 2] : static_cast<char>(rng() % alphabet);
      if (rng() % 3 == 0) s = std::string(8, '\0') + s;
      if (rng() % 5 == 0) s = std::string(9, 'q') + s;
      sides.push_back(s);
    }
    EXPECT_EQ(Sorted(sides), Reference(sides)) << "alphabet " << alphabet;
  }
}

// The heads come in the same order, each with its side's length and every
// byte of the side through Sidebyte, in the first eight and after them.
TEST(Sideorder, HeadsGiveOrderLengthAndBytes) {
  std::mt19937 rng(5);
  for (const int cnt : {40, 9000}) {
    std::vector<std::string> sides;
    for (int i = 0; i < cnt; ++i) {
      std::string s(rng() % 14, 'a');
      for (char& ch : s) ch = "\0az\xff"[rng() % 4];
      sides.push_back(s);
    }
    std::vector<rules::Sideref> refs;
    for (const std::string& s : sides) {
      refs.push_back({reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size())});
    }
    rules::Sidehead* heads = rules::Sortsideheads(refs.data(), static_cast<uint32_t>(cnt));
    const std::vector<uint32_t> want = Reference(sides);
    for (int k = 0; k < cnt; ++k) {
      const rules::Sidehead& h = heads[k];
      ASSERT_EQ(h.Id, want[k]) << "place " << k;
      const std::string& side = sides[h.Id];
      ASSERT_EQ(h.Len, side.size());
      for (uint32_t d = 0; d < h.Len; ++d) {
        ASSERT_EQ(rules::Sidebyte(refs.data(), h, d), static_cast<uint8_t>(side[d]))
            << "side " << h.Id << " byte " << d;
      }
    }
    std::free(heads);
  }
}

}  // namespace
