// The parser of cases files: what each form of a case gives, and the place
// and text of each error.
#include "rules/casefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/textplace.h"

namespace {

using rules::Case;
using rules::Caseerror;
using rules::Expectkind;
using rules::Parsecases;

// A failed parse is only recorded as a test failure: the helper still returns whatever out holds,
// so a caller checks the size before it indexes the result.
std::vector<Case> Parseok(const std::string& text) {
  std::vector<Case> out;
  Caseerror err;
  EXPECT_TRUE(Parsecases(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out, err))
      << text << ": " << err.Text;
  return out;
}

TEST(Casefile, Forms) {
  const std::string text =
      "-- a table\n"
      "(\"1011\" => \"1100\")\r\n"
      "(name \"eleven\" steps 500 \"a\" #0 \"b\" => #255 \"\")\r"
      "  -/ a block\n comment /- (steps 7 name \"x\" \"\" => never)\n"
      "(\"w\"=>limit)(\"\" -- between\n => \"\")";
  const std::vector<Case> c = Parseok(text);
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].Line, 2u);
  EXPECT_EQ(c[0].Word, "1011");
  EXPECT_EQ(c[0].Kind, Expectkind::Word);
  EXPECT_EQ(c[0].Expected, "1100");
  EXPECT_FALSE(c[0].Isnamed);
  // A case without a name is named by its place among the cases, counted from 1.
  EXPECT_EQ(c[0].Name, "1");
  EXPECT_FALSE(c[0].Haslimit);
  EXPECT_EQ(c[1].Line, 3u);
  EXPECT_EQ(c[1].Name, "eleven");
  EXPECT_TRUE(c[1].Haslimit);
  EXPECT_EQ(c[1].Limit, 500u);
  // The pieces "a" #0 "b" join into one word. The length 3 is needed because a string built from
  // the literal alone would end at the zero byte.
  EXPECT_EQ(c[1].Word, std::string("a\0b", 3));
  EXPECT_EQ(c[1].Expected, "\xff");
  EXPECT_EQ(c[2].Line, 5u);  // a lone CR ends a line too
  EXPECT_EQ(c[2].Ordinal, 3u);
  EXPECT_EQ(c[2].Name, "x");
  EXPECT_EQ(c[2].Limit, 7u);
  EXPECT_EQ(c[2].Word, "");
  EXPECT_EQ(c[2].Kind, Expectkind::Never);
  EXPECT_EQ(c[3].Kind, Expectkind::Limit);
  EXPECT_EQ(c[4].Line, 6u);
  EXPECT_EQ(c[4].Expected, "");
  EXPECT_TRUE(Parseok("").empty());
  EXPECT_TRUE(Parseok(" -- only a comment").empty());
}

// An error at the end of the text is placed one past the last byte, while the message names where
// the open part began: the 11 bytes of ("a" => "b) give column 12 and the quote at 1:9.
TEST(Casefile, Errors) {
  struct Errorcase {
    std::string Text;
    uint64_t Line, Column;
    std::string Message;
  } table[] = {
      {"x", 1, 1, "expected `(` (a case)"},
      {"(\"a\" => \"b\")\n(\"a\" -> \"b\")", 2, 6, "expected `\"`, `#` or `=>`"},
      {"(\"a\" => \"b\" x)", 1, 13, "expected `\"`, `#` or `)`"},
      {"(\"a\" => never \"b\")", 1, 15, "expected `)`"},
      {"(\"a\" => maybe)", 1, 9, "expected `\"`, `#`, `limit` or `never` after `=>`"},
      {"(title \"a\" \"b\" => \"c\")", 1, 2, "expected `name`, `steps`, `\"` or `#`"},
      {"(=> \"c\")", 1, 2, "expected `name`, `steps`, `\"` or `#`"},
      {"(name \"n\" name \"m\" \"a\" => \"b\")", 1, 11, "`name` given twice"},
      {"(steps 1 steps 2 \"a\" => \"b\")", 1, 10, "`steps` given twice"},
      {"(name a \"a\" => \"b\")", 1, 7, "expected `\"` (the name) after `name`"},
      {"(steps x \"a\" => \"b\")", 1, 8, "expected the digits of a step limit"},
      {"(steps 18446744073709551616 \"a\" => \"b\")", 1, 8,
       "a step limit above 18446744073709551615"},
      {"(#256 => \"b\")", 1, 3, "a character code above 255"},
      {"(# => \"b\")", 1, 3, "expected the digits of a character code"},
      {"(\"a\" => \"b)", 1, 12, "string not closed: the `\"` at 1:9 has no closing `\"`"},
      {"\n  (\"a\" => \"b\"", 2, 14, "case not closed: the `(` at 2:3 has no `)`"},
      {"(\"a\"", 1, 5, "case not closed: the `(` at 1:1 has no `)`"},
      {"-/ open", 1, 8, "comment not closed: the `-/` at 1:1 has no `/-`"},
      {"- x", 1, 1, "expected `(` (a case)"},
  };
  for (const Errorcase& e : table) {
    // The second row has a whole good case before its error, so the size check below also catches
    // a parser that adds cases as it goes.
    std::vector<Case> out = {Case{}};
    Caseerror err;
    const auto* t = reinterpret_cast<const uint8_t*>(e.Text.data());
    EXPECT_FALSE(Parsecases(t, e.Text.size(), out, err)) << e.Text;
    const rules::Textplace p = rules::Placeat(t, e.Text.size(), err.Ofs);
    EXPECT_EQ(p.Line, e.Line) << e.Text;
    EXPECT_EQ(p.Column, e.Column) << e.Text;
    EXPECT_EQ(err.Text, e.Message) << e.Text;
    EXPECT_EQ(out.size(), 1u) << e.Text;  // what was there before stays
  }
}

TEST(Textplace, Findplaces) {
  const std::string text = "ab\ncd\r\nef\rg";
  const uint64_t offsets[] = {11, 0, 4, 3, 7, 10, 2, 5};
  const rules::Textplace want[] = {{4, 2}, {1, 1}, {2, 2}, {2, 1}, {3, 1}, {4, 1}, {1, 3}, {2, 3}};
  rules::Textplace got[8];
  rules::Findplaces(reinterpret_cast<const uint8_t*>(text.data()), text.size(), offsets, 8, got);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(got[i].Line, want[i].Line) << offsets[i];
    EXPECT_EQ(got[i].Column, want[i].Column) << offsets[i];
  }
}

}  // namespace
