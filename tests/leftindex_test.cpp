// The index of left sides against a plain search of every earlier side.
#include "lint/leftindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> Bruteforce(const std::vector<std::string>& sides) {
  std::vector<uint32_t> cover(sides.size(), lint::Norule);
  for (size_t j = 0; j < sides.size(); ++j) {
    for (size_t i = 0; i < j; ++i) {
      if (sides[j].find(sides[i]) != std::string::npos) {
        cover[j] = static_cast<uint32_t>(i);
        break;
      }
    }
  }
  return cover;
}

std::vector<uint32_t> Indexed(const std::vector<std::string>& sides) {
  std::vector<lint::Side> v;
  for (const std::string& s : sides) {
    v.push_back({reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size())});
  }
  return lint::Findcoveringrules(v);
}

TEST(Leftindex, Cases) {
  const uint32_t N = lint::Norule;
  struct Case {
    std::vector<std::string> Sides;
    std::vector<uint32_t> Cover;
  } cases[] = {
      {{}, {}},
      {{"a"}, {N}},
      {{"a", "a"}, {N, 0}},
      {{"ab", "b", "abc"}, {N, N, 0}},
      {{"b", "ab", "abc"}, {N, 0, 0}},
      {{"abc", "bc", "c", "xabcx"}, {N, N, N, 0}},
      {{"", "a", ""}, {N, 0, 0}},
      {{"a", "", "b"}, {N, N, 1}},
      {{"abcd", "bce", "cdx", "abce"}, {N, N, N, 1}},  // the failure links matter
      {{"aab", "aaab"}, {N, 0}},
      {{"ba", "ab", "aba"}, {N, N, 0}},
      {{std::string("\0\xff", 2), std::string("x\0\xff", 3)}, {N, 0}},
      // Sides longer than every later one are read through the automaton
      // rather than put into it.
      {{"abcx", "bcd", "zabcdz", "c"}, {N, N, 1, N}},
      {{"zabcdz", "bcd", "abc"}, {N, N, N}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Indexed(c.Sides), c.Cover);
    EXPECT_EQ(Bruteforce(c.Sides), c.Cover);  // the reference agrees with the table
  }
}

TEST(Leftindex, MatchesPlainSearch) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    int alphabet = round % 5 == 4 ? 256 : 1 + static_cast<int>(rng() % 4);
    size_t n = 1 + rng() % 60;
    std::vector<std::string> sides;
    for (size_t k = 0; k < n; ++k) {
      std::string s;
      size_t len = rng() % 9;  // now and then empty
      for (size_t i = 0; i < len; ++i) s += static_cast<char>('a' + rng() % alphabet);
      sides.push_back(s);
    }
    ASSERT_EQ(Indexed(sides), Bruteforce(sides)) << "round " << round;
  }
}

// Enough sides for the sorted build of a large index, with nodes of every
// width: some tens of children over letters, some hundreds over all bytes.
TEST(Leftindex, ManySidesMatchPlainSearch) {
  std::mt19937 rng(11);
  for (int alphabet : {26, 256}) {
    std::vector<std::string> sides;
    for (int k = 0; k < 6000; ++k) {
      std::string s;
      const size_t len = (alphabet == 26 ? 3 : 2) + rng() % 5;
      for (size_t i = 0; i < len; ++i) s += static_cast<char>('a' + rng() % alphabet);
      sides.push_back(s);
    }
    sides.insert(sides.begin() + 5000, "");  // the empty side covers every later one
    const std::vector<uint32_t> cover = Indexed(sides);
    ASSERT_EQ(cover, Bruteforce(sides)) << "alphabet " << alphabet;
    const auto dead = std::count_if(cover.begin(), cover.begin() + 5000,
                                    [](uint32_t c) { return c != lint::Norule; });
    EXPECT_GT(dead, 100) << "alphabet " << alphabet;
    EXPECT_LT(dead, 4900) << "alphabet " << alphabet;
  }
}

// Many sides under one wide node and long shared stems.
TEST(Leftindex, WideAndDeep) {
  std::vector<std::string> sides;
  for (int b = 0; b < 256; ++b) sides.push_back(std::string("x") + static_cast<char>(b));
  for (int b = 0; b < 256; ++b) sides.push_back(std::string(300, 'y') + static_cast<char>(b));
  sides.push_back(std::string(299, 'y') + "x\x07");
  sides.push_back("zz" + std::string(300, 'y') + "\x10");
  EXPECT_EQ(Indexed(sides), Bruteforce(sides));
}

// Sides long enough for the index to take blocks of megabytes.
TEST(Leftindex, LongSides) {
  const std::string a(600000, 'a');
  const uint32_t N = lint::Norule;
  EXPECT_EQ(Indexed({a, "c" + a + "b", a.substr(1) + "x", "b"}),
            (std::vector<uint32_t>{N, 0, N, N}));
}

}  // namespace
