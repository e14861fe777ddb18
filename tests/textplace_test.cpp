// Places in a text: LF, CR LF and a lone CR each end a line, the places
// of many offsets found at once are those found one by one, and the
// programs name the same places.
#include "rules/textplace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace {

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

struct Placecase {
  std::string Text;
  uint64_t Ofs;
  uint64_t Line;
  uint64_t Column;
};

const Placecase Placecases[] = {
    {"ab\n(x)\n\n  (y)\t(z)\n", 0, 1, 1},
    {"ab\n(x)\n\n  (y)\t(z)\n", 3, 2, 1},
    {"ab\n(x)\n\n  (y)\t(z)\n", 10, 4, 3},
    {"ab\n(x)\n\n  (y)\t(z)\n", 14, 4, 7},  // a tab is a byte
    {"ab\n(x)\n\n  (y)\t(z)\n", 18, 5, 1},  // the end, after the last line end
    {"ab\r\n(x)\r\n\r\n  (y)", 2, 1, 3},    // the CR of CR LF
    {"ab\r\n(x)\r\n\r\n  (y)", 3, 1, 4},    // its LF
    {"ab\r\n(x)\r\n\r\n  (y)", 4, 2, 1},
    {"ab\r\n(x)\r\n\r\n  (y)", 13, 4, 3},
    {"ab\r(x)\r\r  (y)\r", 3, 2, 1},
    {"ab\r(x)\r\r  (y)\r", 10, 4, 3},
    {"ab\r(x)\r\r  (y)\r", 14, 5, 1},
    {"a\rb\nc\r\nd\n\re", 2, 2, 1},  // every kind in one text
    {"a\rb\nc\r\nd\n\re", 4, 3, 1},
    {"a\rb\nc\r\nd\n\re", 7, 4, 1},
    {"a\rb\nc\r\nd\n\re", 9, 5, 1},  // LF then CR: two line ends
    {"a\rb\nc\r\nd\n\re", 10, 6, 1},
    {"\n\r\n\r", 4, 4, 1},
    {"", 0, 1, 1},
};

TEST(Textplace, EachKindOfLineEnd) {
  for (const Placecase& c : Placecases) {
    const rules::Textplace p = rules::Placeat(U(c.Text), c.Text.size(), c.Ofs);
    EXPECT_EQ(p.Line, c.Line) << testing::PrintToString(c.Text) << " at " << c.Ofs;
    EXPECT_EQ(p.Column, c.Column) << testing::PrintToString(c.Text) << " at " << c.Ofs;
  }
}

// Findplaces on every offset of a text, in ascending, descending and mixed
// order with repeats, gives what Placeat gives for each.
TEST(Textplace, ManyAtOnceAreOneByOne) {
  const std::string texts[] = {"ab\n(x)\n\n  (y)\t(z)\n", "ab\r\n(x)\r\n\r\n  (y)",
                               "ab\r(x)\r\r  (y)\r", "a\rb\nc\r\nd\n\re\r"};
  for (const std::string& text : texts) {
    std::vector<uint64_t> up, down, mixed;
    for (uint64_t i = 0; i <= text.size(); ++i) up.push_back(i);
    down.assign(up.rbegin(), up.rend());
    for (uint64_t i = 0; i <= text.size(); ++i) mixed.push_back((i * 7) % (text.size() + 1));
    mixed.push_back(0);
    mixed.push_back(text.size());
    for (const std::vector<uint64_t>* offsets : {&up, &down, &mixed}) {
      std::vector<rules::Textplace> places(offsets->size(), rules::Textplace{0, 0});
      rules::Findplaces(U(text), text.size(), offsets->data(), offsets->size(), places.data());
      for (size_t i = 0; i < offsets->size(); ++i) {
        const rules::Textplace want = rules::Placeat(U(text), text.size(), (*offsets)[i]);
        EXPECT_EQ(places[i].Line, want.Line)
            << testing::PrintToString(text) << " at " << (*offsets)[i];
        EXPECT_EQ(places[i].Column, want.Column)
            << testing::PrintToString(text) << " at " << (*offsets)[i];
      }
    }
  }
}

}  // namespace

// tavri-lint and tavri-trace name the same places in a rule file, whatever
// ends its lines: the third rule below can never apply (the first is tried
// before it and its left side occurs in the third's), which the lint
// reports at the rule's place and the trace's statistics list it at.
TEST(Textplace, LintAndTraceAgree) {
  struct Endcase {
    const char* End;
    const char* Name;
  } ends[] = {{"\n", "LF"}, {"\r\n", "CR LF"}, {"\r", "CR"}, {"\r\n\r", "CR LF and CR"}};
  for (const Endcase& e : ends) {
    for (const char* indent : {"", "  ", "\t "}) {
      testutil::Tempdir dir;
      const std::string eol = e.End;
      const std::string rules = std::string("(\"a\" => \"b\")") + eol + "(\"b\" => \"c\")" + eol +
                                indent + "(\"ab\" => \"c\")" + eol;
      testutil::Writefile(dir.File("rules3"), rules);
      const uint64_t line = eol == "\r\n\r" ? 5 : 3;
      const std::string place = std::to_string(line) + ":" +
                                std::to_string(std::string(indent).size() + 1);
      const std::string what = std::string(e.Name) + " with indent " + testutil::Escape(indent);
      testutil::Runoptions opt = testutil::Runin(dir.Path());
      testutil::Runresult lint = testutil::Runlint({"--no-caret", "rules3"}, opt);
      EXPECT_EQ(lint.Out.rfind("rules3:" + place + ": warning: rule can never apply", 0), 0u)
          << what << ": " << lint.Out;
      testutil::Runresult trace = testutil::Runtavritrace(
          {"-s", "-w", "ab", "-r", "rules3", "-o", "-"}, opt);
      EXPECT_EQ(trace.Status, 0) << what;
      EXPECT_NE(trace.Err.find("\nrule at " + place + " (p2 \"ab\" => \"c\"): 0\n"),
                std::string::npos)
          << what << ": " << trace.Err;
      trace = testutil::Runtavritrace({"--json", "-s", "-w", "ab", "-r", "rules3", "-o", "-"}, opt);
      EXPECT_NE(trace.Err.find("{\"rule\":3,\"line\":" + std::to_string(line) + ",\"column\":" +
                               std::to_string(std::string(indent).size() + 1) + ","),
                std::string::npos)
          << what << ": " << trace.Err;
    }
  }
}
