// The tokens of rule text: what each kind takes in, where it ends, and what
// the end of the text cuts off.
#include "rules/tokenreader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rules::Tokenkind;

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(Tokenreader, Tokens) {
  struct Tokencase {
    std::string Text;
    uint64_t Pos;
    Tokenkind Kind;
    uint64_t Ofs, End;
    bool Isopen;
    uint32_t Value;
  } table[] = {
      {"", 0, Tokenkind::End, 0, 0, false, 0},
      {" \t\r\n", 0, Tokenkind::End, 4, 4, false, 0},  // blanks before the end
      {" \"ab\"x", 0, Tokenkind::String, 1, 5, false, 0},
      {"\"\"", 0, Tokenkind::String, 0, 2, false, 0},
      {"\"a\n(#)-", 0, Tokenkind::String, 0, 7, true, 0},  // nothing ends it but '"'
      {"#65 ", 0, Tokenkind::Code, 0, 3, false, 65},
      {"#4294967297", 0, Tokenkind::Code, 0, 11, false, 1},  // modulo 2^32
      {"#x", 0, Tokenkind::Code, 0, 1, false, 0},            // the empty run
      {"#", 0, Tokenkind::Code, 0, 1, false, 0},
      {"-- c\r(x)\nz", 0, Tokenkind::Linecomment, 0, 9, false, 0},  // a lone CR ends nothing
      {"--", 0, Tokenkind::Linecomment, 0, 2, true, 0},
      {"-//-z", 0, Tokenkind::Blockcomment, 0, 4, false, 0},
      {"-/-", 0, Tokenkind::Blockcomment, 0, 3, true, 0},  // its own "/" does not close it
      {"-/ a /b//-", 0, Tokenkind::Blockcomment, 0, 10, false, 0},
      {"-x", 0, Tokenkind::Byte, 0, 1, false, 0},  // a "-" that opens no comment
      {"-", 0, Tokenkind::Byte, 0, 1, false, 0},
      {"a=>", 1, Tokenkind::Byte, 1, 2, false, 0},
      {"p12", 0, Tokenkind::Byte, 0, 1, false, 0},  // a priority's digits are read apart
  };
  for (const Tokencase& c : table) {
    const rules::Token t = rules::Readtoken(U(c.Text), c.Text.size(), c.Pos);
    const std::string what = testing::PrintToString(c.Text);
    EXPECT_EQ(t.Kind, c.Kind) << what;
    EXPECT_EQ(t.Ofs, c.Ofs) << what;
    EXPECT_EQ(t.End, c.End) << what;
    EXPECT_EQ(t.Isopen, c.Isopen) << what;
    EXPECT_EQ(t.Value, c.Value) << what;
  }
}

// Inside a disabled rule only double quotes pair up: a blank, a "-" and a
// "#" are bytes like any other.
TEST(Tokenreader, Disabledpieces) {
  const std::string text = " -- \"a)\"#)\"b";
  std::string kinds;
  for (uint64_t pos = 0;;) {
    const rules::Token t = rules::Readdisabledpiece(U(text), text.size(), pos);
    if (t.Kind == Tokenkind::End) break;
    kinds += t.Kind == Tokenkind::String ? (t.Isopen ? "S?" : "S") : std::string(1, text[t.Ofs]);
    kinds += ' ';
    pos = t.End;
  }
  EXPECT_EQ(kinds, "  - -   S # ) S? ");
}

TEST(Tokenreader, Digitsvalue) {
  struct Valuecase {
    std::string Digits;
    uint64_t Max;
    bool Isfit;
    uint64_t Value;
  } table[] = {
      {"", 255, true, 0},
      {"0000000255", 255, true, 255},
      {"256", 255, false, 0},
      {"4294967295", 4294967295u, true, 4294967295u},
      {"4294967296", 4294967295u, false, 0},
      {"18446744073709551615", ~uint64_t{0}, true, ~uint64_t{0}},
      {"18446744073709551616", ~uint64_t{0}, false, 0},
      {"99999999999999999999999", ~uint64_t{0}, false, 0},
  };
  for (const Valuecase& c : table) {
    uint64_t v = 0;
    EXPECT_EQ(rules::Digitsvalue(U(c.Digits), 0, c.Digits.size(), c.Max, v), c.Isfit) << c.Digits;
    if (c.Isfit) {
      EXPECT_EQ(v, c.Value) << c.Digits;
    }
  }
}

}  // namespace
