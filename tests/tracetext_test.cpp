// How tavri-trace writes bytes, words, windows, rules and JSON strings.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rulefixture.h"
#include "rules/rulelist.h"
#include "testutil.h"
#include "text/jsontext.h"
#include "text/textbuf.h"
#include "text/wordtext.h"
#include "trace/ruletext.h"

namespace {

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string Str(const text::Textbuf& t) { return std::string(t.Data(), t.Len()); }

std::string Bytetext(const std::string& bytes) {
  text::Textbuf out;
  bool aftercode = false;
  text::Appendbytetext(out, U(bytes), bytes.size(), aftercode);
  std::string s = Str(out);
  out.Release();
  return s;
}

// Reads a word back from the trace's text: codes to bytes, marks dropped.
std::string Readback(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '[' || text[i] == ']') {
      ++i;
    } else if (text[i] == '#') {
      unsigned v = 0;
      for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
      }
      out += static_cast<char>(v);
    } else {
      out += text[i++];
    }
  }
  return out;
}

TEST(Tracetext, Bytes) {
  struct Case {
    std::string Bytes;
    std::string Text;
  } cases[] = {
      {"hello, world", "hello, world"},
      {std::string("a\0b", 3), "a#0b"},
      {"\x01", "#1"},
      {"\x01"
       "0",
       "#1#48"},  // a digit after a code is a code
      {"\x01"
       "09a1",
       "#1#48#57a1"},  // up to the first byte that is no digit
      {"#1", "#35#49"},
      {"[x]", "#91x#93"},
      {" ~\x7f\x80\xff\n", " ~#127#128#255#10"},
      {"\"'\\", "\"'\\"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytetext(c.Bytes), c.Text) << c.Text;
    EXPECT_EQ(Readback(c.Text), c.Bytes) << c.Text;
  }
}

// With UTF-8 as text, each valid sequence shows as itself and reads back;
// the bytes of what is not valid UTF-8 stay codes.
TEST(Tracetext, Utf8AsText) {
  struct Case {
    std::string Bytes;
    std::string Text;
  } cases[] = {
      {"\xce\xb1\xce\xb2", "\xce\xb1\xce\xb2"},
      {"\x01\xce\xb1"
       "0",
       "#1\xce\xb1"
       "0"},  // a digit after text is text
      {"\xe2\x82\xac\xf0\x9f\x98\x80", "\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"\xce", "#206"},  // cut short
      {"\xce\xb1\xce", "\xce\xb1#206"},
      {"\xb1", "#177"},                          // a continuation byte alone
      {"\xc0\x80", "#192#128"},                  // overlong
      {"\xe0\x9f\xbf", "#224#159#191"},          // overlong
      {"\xed\xa0\x80", "#237#160#128"},          // a surrogate
      {"\xf4\x90\x80\x80", "#244#144#128#128"},  // above U+10FFFF
      {"\xf5\x80\x80\x80", "#245#128#128#128"},
      {"\xff\xfe", "#255#254"},
  };
  text::Isutf8text = true;
  for (const Case& c : cases) {
    EXPECT_EQ(Bytetext(c.Bytes), c.Text) << testutil::Escape(c.Bytes);
    EXPECT_EQ(Readback(c.Text), c.Bytes) << testutil::Escape(c.Bytes);
  }
  // The marks cut a sequence apart: its pieces are codes.
  const std::string word = "\xce\xb1\xce\xb2";
  const text::Wordpiece w = {U(word), 0, word.size(), 1, 2, true};
  text::Textbuf out;
  text::Appendwindowtext(out, w, text::Choosewindow(w, 0));
  EXPECT_EQ(Str(out), "#206[#177#206]#178");
  out.Release();
  const text::Wordpiece whole = {U(word), 0, word.size(), 2, 2, true};
  text::Appendwindowtext(out, whole, text::Choosewindow(whole, 0));
  EXPECT_EQ(Str(out), "\xce\xb1[\xce\xb2]");
  out.Release();
  text::Isutf8text = false;
  EXPECT_EQ(Bytetext("\xce\xb1"), "#206#177");
}

TEST(Tracetext, BytesReadBackWhateverTheyAre) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 500; ++i) {
    std::string bytes;
    const int n = static_cast<int>(rng() % 20);
    for (int k = 0; k < n; ++k) {
      // Mostly digits and codes next to each other.
      const int kind = static_cast<int>(rng() % 3);
      bytes += static_cast<char>(kind == 0 ? '0' + rng() % 10 : kind == 1 ? rng() % 256 : 'a');
    }
    EXPECT_EQ(Readback(Bytetext(bytes)), bytes);
  }
}

struct Windowcase {
  std::string Word;
  uint64_t Mark;
  uint64_t Marklen;
  bool Ismarked;
  uint64_t Width;
  std::string Text;
};

std::string Windowtext(const Windowcase& c) {
  const text::Wordpiece w = {U(c.Word), 0, c.Word.size(), c.Mark, c.Marklen, c.Ismarked};
  const text::Wordwindow win = text::Choosewindow(w, c.Width);
  text::Textbuf out;
  text::Appendwindowtext(out, w, win);
  std::string s = Str(out);
  out.Release();
  return s;
}

TEST(Tracetext, Windows) {
  const std::string abc = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::string xyz = std::string(10, 'x') + std::string(40, 'y') + std::string(10, 'z');
  const std::string coded = std::string("ab\x01") + "123456789012";
  Windowcase cases[] = {
      // Fits: the whole word.
      {"abcdefghij", 5, 0, true, 72, "abcde[]fghij"},
      {"abc", 3, 0, true, 72, "abc[]"},
      {"abc", 0, 3, true, 72, "[abc]"},
      {"", 0, 0, true, 72, "[]"},
      {"", 0, 0, false, 72, ""},
      {std::string("ab\x01") + "0cd", 2, 2, true, 72, "ab[#1#48]cd"},
      // A window: the same number of bytes on both sides, cut by "...".
      {abc, 10, 2, true, 16, "...hij[kl]mno..."},
      // Near the head the other side takes what is left.
      {abc, 1, 1, true, 16, "a[b]cdefghijk..."},
      {abc, 34, 2, true, 16, "...z01234567[89]"},
      // The start line has no mark and begins at the head.
      {abc, 0, 0, false, 16, "abcdefghijklm..."},
      {abc, 0, 0, false, 0, abc},
      // A marked part that does not fit is cut at its end.
      {xyz, 10, 40, true, 16, "...[yyyyyyyyy..."},
      {xyz, 0, 40, true, 16, "[xxxxxxxxxxyy..."},
      // Widths below the least are the least; 0 is the whole word.
      {abc, 10, 2, true, 3, "...hij[kl]mno..."},
      {xyz, 10, 40, true, 0, "xxxxxxxxxx[" + std::string(40, 'y') + "]zzzzzzzzzz"},
      // Digits after a code are codes and take more room than counted.
      {coded, 0, 1, true, 16, "[a]b#1#49#50..."},
  };
  for (const Windowcase& c : cases) {
    const std::string got = Windowtext(c);
    EXPECT_EQ(got, c.Text) << c.Text;
    if (c.Width != 0) {
      EXPECT_LE(got.size(), std::max<uint64_t>(c.Width, text::Minwidth)) << got;
    }
  }
}

TEST(Tracetext, WindowsFitTheirWidthAndShowTheirBytes) {
  // Whatever the word, the window's text fits the width, holds the start
  // of the mark, and reads back as the word's bytes around it.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 2000; ++i) {
    std::string word;
    const size_t n = rng() % 200;
    for (size_t k = 0; k < n; ++k) {
      word += static_cast<char>(rng() % 4 == 0 ? rng() % 256 : '0' + rng() % 10);
    }
    const uint64_t mark = rng() % (n + 1);
    const uint64_t marklen = rng() % (n - mark + 1);
    const uint64_t width = text::Minwidth + rng() % 80;
    const text::Wordpiece w = {U(word), 0, n, mark, marklen, true};
    const text::Wordwindow win = text::Choosewindow(w, width);
    text::Textbuf out;
    text::Appendwindowtext(out, w, win);
    std::string text = Str(out);
    out.Release();
    ASSERT_LE(text.size(), width) << text;
    ASSERT_LE(win.From, mark);
    ASSERT_TRUE(win.To > mark || (marklen == 0 && win.To == mark) || mark == n) << text;
    ASSERT_TRUE(win.To >= mark + marklen || win.From == mark) << "a cut mark has no context";
    if (win.From > 0) text = text.substr(3);
    if (win.To < n) text = text.substr(0, text.size() - 3);
    ASSERT_EQ(Readback(text), word.substr(win.From, win.To - win.From)) << text;
  }
}

TEST(Tracetext, Gathering) {
  // What a window can show lies within the positions gathered.
  EXPECT_EQ(text::Gatherfrom(100, 16), 84u);
  EXPECT_EQ(text::Gatherfrom(10, 16), 0u);
  EXPECT_EQ(text::Gatherfrom(100, 4), 84u);  // the least width
  EXPECT_EQ(text::Gatherfrom(100, 0), 0u);
  EXPECT_EQ(text::Gatherto(1000, 100, 2, 16), 118u);
  EXPECT_EQ(text::Gatherto(1000, 100, 50, 16), 132u);
  EXPECT_EQ(text::Gatherto(110, 100, 2, 16), 110u);
  EXPECT_EQ(text::Gatherto(1000, 100, 2, 0), 1000u);
  EXPECT_EQ(text::Gatherto(1000, 100, 2, ~uint64_t{0}), 1000u);  // no wrap
  EXPECT_EQ(text::Gatherto(1000, 990, 20, 16), 1000u);
}

TEST(Tracetext, JsonStrings) {
  struct Case {
    std::string Bytes;
    std::string Json;
  } cases[] = {
      {"plain text/1", "\"plain text/1\""},
      {"\"\\", "\"\\\"\\\\\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
      {"\x80\xab\xff", "\"\\u0080\\u00ab\\u00ff\""},
      {"\xce\xb1\xe2\x82\xac", "\"\\u00ce\\u00b1\\u00e2\\u0082\\u00ac\""},  // UTF-8 too
      {"a\xe2\x82", "\"a\\u00e2\\u0082\""},                                 // and what is not UTF-8
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    text::Textbuf out;
    text::Appendjsonstring(out, U(c.Bytes), c.Bytes.size());
    EXPECT_EQ(Str(out), c.Json);
    out.Release();
  }
}

rules::Rule Makerule(uint32_t prio, bool isterm, const std::string& left,
                     const std::string& right) {
  rules::Rule r{};
  r.Prio = prio;
  r.Isterm = isterm;
  r.Leftlen = static_cast<uint32_t>(left.size());
  r.Rightlen = static_cast<uint32_t>(right.size());
  r.Leftptr = U(left);
  r.Rightptr = U(right);
  return r;
}

std::string Ruletext(const rules::Rule& r) {
  text::Textbuf out;
  trace::Appendruletext(out, &r);
  std::string s = Str(out);
  out.Release();
  return s;
}

TEST(Tracetext, Rules) {
  struct Case {
    uint32_t Prio;
    bool Isterm;
    std::string Left, Right, Text;
  } cases[] = {
      {3, true, "ba", "ab", "(p3 $ \"ba\" => \"ab\")"},
      {0, false, "", "", "(p0 \"\" => \"\")"},
      {4294967295u, false, "a\"b", "#[]-", "(p4294967295 \"a\" #34 \"b\" => \"#[]-\")"},
      {1, false, "\r\n", std::string("x\0", 2), "(p1 #13 #10 => \"x\" #0)"},
      {2, true,
       "\xff"
       "a\x01",
       " ", "(p2 $ #255 \"a\" #1 => \" \")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ruletext(Makerule(c.Prio, c.Isterm, c.Left, c.Right)), c.Text);
  }
  // UTF-8 as text goes inside the quotes, a whole character at a time.
  text::Isutf8text = true;
  EXPECT_EQ(Ruletext(Makerule(1, false, "\xce\xb1\"\xce", "a\xe2\x82\xac")),
            "(p1 \"\xce\xb1\" #34 #206 => \"a\xe2\x82\xac\")");
  text::Isutf8text = false;
  EXPECT_EQ(Ruletext(Makerule(1, false, "\xce\xb1", "")), "(p1 #206 #177 => \"\")");
}

TEST(Tracetext, RulesReadBackAsTheSameRules) {
  // A rule written back parses as the rule it came from.
  // So with UTF-8 as text too (every other rule), on sides that mix UTF-8
  // characters with other bytes.
  std::mt19937_64 rng(9);
  const char* const chars[] = {"\xce\xb1", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\"", "\xce"};
  for (int i = 0; i < 300; ++i) {
    std::string left, right;
    for (std::string* side : {&left, &right}) {
      for (uint64_t k = rng() % 6; k > 0; --k) {
        if (rng() % 3 == 0) *side += chars[rng() % 5];
        else *side += static_cast<char>(rng() % 256);
      }
    }
    const rules::Rule r = Makerule(static_cast<uint32_t>(rng()), rng() % 2 == 0, left, right);
    text::Isutf8text = i % 2 == 1;
    const std::string text = Ruletext(r);
    testutil::Resetall();
    testutil::Parse(text);
    rules::Releasesentinels();
    const rules::Rule* back = rules::Fstruleptr;
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->Nextptr, nullptr);
    EXPECT_EQ(back->Prio, r.Prio) << text;
    EXPECT_EQ(back->Isterm, r.Isterm) << text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->Leftptr), back->Leftlen), left);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->Rightptr), back->Rightlen), right);
  }
  testutil::Resetall();
}

}  // namespace
