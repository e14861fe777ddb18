// Places of offsets in a text: line ends of every kind, and many offsets
// at once in any order against one at a time.
#include "rules/textplace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

rules::Textplace At(const std::string& text, uint64_t ofs) {
  return rules::Placeat(reinterpret_cast<const uint8_t*>(text.data()), text.size(), ofs);
}

TEST(Textplace, LineEndsOfEveryKind) {
  const std::string text = "ab\ncd\r\nef\rgh\r\r\n\n";
  const struct {
    uint64_t Ofs, Line, Column;
  } cases[] = {
      {0, 1, 1},  {2, 1, 3},  {3, 2, 1},  {5, 2, 3},   {6, 2, 4},  {7, 3, 1},
      {9, 3, 3},  {10, 4, 1}, {12, 4, 3}, {13, 5, 1},  {14, 5, 2}, {15, 6, 1},
      {16, 7, 1},
  };
  for (const auto& c : cases) {
    const rules::Textplace p = At(text, c.Ofs);
    EXPECT_EQ(p.Line, c.Line) << "offset " << c.Ofs;
    EXPECT_EQ(p.Column, c.Column) << "offset " << c.Ofs;
  }
}

TEST(Textplace, ManyOffsetsInAnyOrderAsOneAtATime) {
  std::mt19937 rng(7);
  std::string text(3000, 'x');
  for (char& ch : text) ch = "x\n\r"[rng() % 3];
  std::vector<uint64_t> offsets;
  for (uint64_t i = 0; i <= text.size(); i += 1 + rng() % 5) offsets.push_back(i);
  for (const bool shuffled : {false, true}) {
    if (shuffled) std::shuffle(offsets.begin(), offsets.end(), rng);
    std::vector<rules::Textplace> places(offsets.size());
    rules::Findplaces(reinterpret_cast<const uint8_t*>(text.data()), text.size(), offsets.data(),
                      offsets.size(), places.data());
    for (size_t i = 0; i < offsets.size(); ++i) {
      const rules::Textplace want = At(text, offsets[i]);
      ASSERT_EQ(places[i].Line, want.Line) << "offset " << offsets[i] << " shuffled " << shuffled;
      ASSERT_EQ(places[i].Column, want.Column) << "offset " << offsets[i];
    }
  }
}

}  // namespace
