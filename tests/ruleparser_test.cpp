/*
 * Feeds rule texts held in memory to the parser and checks either the list it builds, rendered as
 * one string, or the error that ends the process. The parser keeps its list in global state, so
 * each parse through the fixture starts from a reset. A failing parse exits with status 16, so
 * texts that may fail run in a child process and those parsed in the test's own process must
 * succeed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "rulefixture.h"
#include "rules/rulelist.h"

namespace {

using testutil::Dumprules;
using testutil::Parse;

class Ruleparser : public ::testing::Test {
 protected:
  void SetUp() override { testutil::Resetall(); }
  void TearDown() override { testutil::Resetall(); }
  // The sentinels are released before the dump, since it walks the list from its first record and
  // would show them as rules.
  std::string Parsedump(const std::string& text) {
    testutil::Resetall();
    Parse(text);
    rules::Releasesentinels();
    return Dumprules();
  }
};

// A rule without p takes the priority before it plus one, the first takes 0, and a disabled rule
// uses up no number. Priorities wrap at 32 bits, so 99999999999 gives 1215752191, and after
// 4294967295 comes 0. Byte numbers wrap at 256: 321 gives 65, "A". When p is repeated the last one
// counts.
TEST_F(Ruleparser, Records) {
  struct Case {
    std::string Text;
    std::string Dump;
  } cases[] = {
      {"(#97=>#98)", "0 - \"a\"=>\"b\""},
      {"(#97=>#98)(p7#99=>#100)(#101=>#102)",
       "0 - \"a\"=>\"b\"; 7 - \"c\"=>\"d\"; 8 - \"e\"=>\"f\""},
      {"(p4294967295#97=>#98)(#99=>#100)", "4294967295 - \"a\"=>\"b\"; 0 - \"c\"=>\"d\""},
      {"(p4294967296#97=>#98)", "0 - \"a\"=>\"b\""},
      {"(p3p1$$#97=>#98)", "1 T \"a\"=>\"b\""},
      {"($p5$\"a\"=>\"b\")", "5 T \"a\"=>\"b\""},
      {"(p5\"a\"=>\"b\")", "5 - \"a\"=>\"b\""},
      {"(#97 #321=>#0)", "0 - \"aA\"=>\"\\x00\""},
      {"(#97#98=>#99)", "0 - \"ab\"=>\"c\""},
      {"(#0000000065=>#255)", "0 - \"A\"=>\"\\xff\""},
      {"(p99999999999#1000000000321=>\"\")", "1215752191 - \"A\"=>\"\""},
      {"(\"\"=>\"\")", "0 - \"\"=>\"\""},
      {"(\"\n\r()#-\"=>\"x\")", "0 - \"\\x0a\\x0d()#-\"=>\"x\""},
      {"(\"ab\"\"cd\"=>\"\")", "0 - \"abcd\"=>\"\""},
      {"(#97 --c\n#98=>#99)", "0 - \"ab\"=>\"c\""},
      {"(#97=>#98 -/ x /- #99)", "0 - \"a\"=>\"bc\""},
      {"( -- c\n p2 -/c/- $ \"a\" -/c/- => \"b\" -- c\n)", "2 T \"a\"=>\"b\""},
      {"-//-(#97=>#98)", "0 - \"a\"=>\"b\""},
      {"-/-(#97=>#98)", ""},
      {"-/ a / b //-(#97=>#98)", "0 - \"a\"=>\"b\""},
      {"--(#97=>#98)\n(#99=>#100)", "0 - \"c\"=>\"d\""},
      {"(#97=>#98)[ \")\" - ( x ](#99=>#100)", "0 - \"a\"=>\"b\""},
      {"(#97=>#98)[ \")\" - ( x )(#99=>#100)", "0 - \"a\"=>\"b\"; 1 - \"c\"=>\"d\""},
      {"[(#97=>#98)(#99=>#100)", "0 - \"c\"=>\"d\""},
      {"", ""},
      {" \t\r\n-- only a comment\n", ""},
      {"[disabled)", ""},
      // The end of the text ends the parse anywhere; an unfinished rule goes.
      {"(#97=>#98)(p5#99=>", "0 - \"a\"=>\"b\""},
      {"(#97=>#98) -/ unclosed", "0 - \"a\"=>\"b\""},
      {"(#97=>#98)[ unclosed", "0 - \"a\"=>\"b\""},
      {"(#97=>#98)(", "0 - \"a\"=>\"b\""},
      {"(#97=>#98)(\"a", "0 - \"a\"=>\"b\""},
      {"(#97=>#98)(\"a\"=>\"b\"", "0 - \"a\"=>\"b\""},
      {"(", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsedump(c.Text), c.Dump) << c.Text;
}

// The line feeds here all stand outside quotes; inside them both bytes would belong to the side
// and the dumps would differ.
TEST_F(Ruleparser, CrlfParsesLikeLf) {
  std::string lf = "-- numbers\n(p1 \"a\" =>\n \"b\")\n[ \"x\" )\n($ #99 -/ c\n/- => \"d\")\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Parsedump(crlf), Parsedump(lf));
  EXPECT_EQ(Parsedump(lf), "1 - \"a\"=>\"b\"; 2 T \"c\"=>\"d\"");
}

// Offsets count from 1 and name the byte that cannot stand there: in "(#97=>#)" that is the ")" at
// 8, where a digit had to follow.
TEST_F(Ruleparser, ErrorOffsets) {
  struct Case {
    std::string Text;
    int Offset;
  } cases[] = {
      {"x", 1},
      {"(P1#97=>#98)", 2},
      {"(p#97=>#98)", 3},
      {"(# =>#98)", 3},
      {"(#97 # x=>#98)", 8},
      {"(#97 # =>#98)", 7},
      {"(#97=> --c\n#98)", 8},
      {"(#97 = >#98)", 7},
      {"(#97=>#98))", 11},
      {"(#97=>#98 x)", 11},
      {"-x", 2},
      {"(#97=>#)", 8},
      {"(#97=>#98 #)", 12},
      {"(#97=>)", 7},
      {"(=>#98)", 2},
      {"(#97=>#98)\n  ]", 14},
      {"[(#97=>#98)](#99=>#100)", 12},  // the disabled rule ends at its first ")"
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(Parse(c.Text), ::testing::ExitedWithCode(16),
                "^error parsing rules at offset " + std::to_string(c.Offset) + ", halting\n$")
        << c.Text;
  }
}

// Runs the parser on text in a child process; returns its exit status, or
// 128 + the signal that ended it.
int Parseinchild(const std::string& text) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 2);
    Parse(text);
    rules::Releasesentinels();
    // Leaves without exit handlers or flushing, so output buffered before the fork is not written
    // twice.
    std::_Exit(0);
  }
  int st;
  ::waitpid(pid, &st, 0);
  // A crash maps to a value above 128, for example 139 for signal 11, and so cannot pass for
  // status 0 or 16.
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

TEST_F(Ruleparser, EveryCutOfAValidTextParses) {
  const std::string text =
      "-- header\n( p12 $ \"ab\" #10 -- x\n => #0 \"\" -/ y /- #255 )\n"
      "[ \")\" ) (\"\"=>\"z\") -//- (p4294967295 #97=>\"(\")";
  const std::string full = Parsedump(text);
  ASSERT_EQ(full, "12 T \"ab\\x0a\"=>\"\\x00\\xff\"; 13 - \"\"=>\"z\"; 4294967295 - \"a\"=>\"(\"");
  // Every cut gives the rules completed before it, and no more.
  size_t last = 0;
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    std::string dump = Parsedump(text.substr(0, cut));
    EXPECT_EQ(full.compare(0, dump.size(), dump), 0) << "cut " << cut << ": " << dump;
    // A matching prefix could still stop inside a rule; the separator right after it shows that
    // the dump ends with a whole one.
    EXPECT_TRUE(dump.size() == full.size() || dump.empty() || full[dump.size()] == ';')
        << "cut " << cut;
    EXPECT_GE(dump.size(), last) << "cut " << cut;
    last = dump.size();
  }
  EXPECT_EQ(last, full.size());
}

TEST_F(Ruleparser, SplicedBytesParseOrFail) {
  std::mt19937 rng(42);
  const std::string base = "(p1 \"ab\" #98 => \"c\" -- x\n)[ \")\" ](\"\"=>#0)-/ c /-($#255=>\"\")";
  const char interesting[] = "()[]\"#$p-/=> \n0123456789xP";
  for (int i = 0; i < 400; ++i) {
    std::string t = base;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % (t.size() + 1);
      // One byte in four is arbitrary, the others come from the syntax; the array's closing zero
      // is left out.
      char c = rng() % 4 == 0 ? static_cast<char>(rng())
                              : interesting[rng() % (sizeof interesting - 1)];
      // The position may be the end of the text, where a byte can be inserted but not replaced.
      if (rng() % 2 && at < t.size()) t[at] = c;
      else t.insert(at, 1, c);
    }
    // The new length runs from 0 to the full size, so edits are also combined with cuts.
    t.resize(rng() % (t.size() + 1));
    int st = Parseinchild(t);
    EXPECT_TRUE(st == 0 || st == 16) << "status " << st << " for " << testutil::Escape(t);
  }
}

}  // namespace
