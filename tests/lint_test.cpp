// tavri-lint on texts in memory: the exact diagnostics of each case, the
// places of the parser's errors, the text of every parser state, and the
// rendering of places, carets and JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lint/errortext.h"
#include "lint/parsewatch.h"
#include "lint/report.h"
#include "lint/textplace.h"
#include "lintfixture.h"
#include "rules/parseobserver.h"

namespace {

using rules::Parsestate;
using testutil::Lintoptions;
using testutil::Lintoutput;

// Fixture for the tests that call Lintoutput or touch the diagnostic list. The linter keeps its
// results in globals such as lint::Parsed and lint::Diaglist, so a test that used them without
// this fixture could see what another one left behind.
class Lint : public ::testing::Test {
 protected:
  // Clears the state before the body as well as after it, so that a test passes alone, in any
  // order, and after a test that doesn't use the fixture.
  void SetUp() override { testutil::Resetlintstate(); }
  void TearDown() override { testutil::Resetlintstate(); }
};

// One text and what the linter prints for it. An empty Out is a claim too: the text gets no
// diagnostic at all.
struct Case {
  std::string Text;
  std::string Out;  // the exact output, without source lines and carets
};

// The warnings of a text without a rule and of a rule that leaves the
// word as it was, at 1:1.
const std::string Norule =
    "rules:1:1: warning: the file holds no rule: tavri applies none, and every word is its own "
    "result\n";
const std::string Stillrule =
    "rules:1:1: warning: the two sides of this rule are equal and it does not terminate: once it "
    "applies, it leaves the word as it was and applies again in every step, and the run never "
    "ends (a terminating rule, with `$`, would end it there)\n";

// Runs the cases one after another within one test, so each Lintoutput call also has to be free of
// the diagnostics of the text before it. The default options leave the sort and the check on;
// tests that want them off pass their own. The comparison is of the whole output, so an extra,
// missing or reordered diagnostic fails the case.
void Expectcases(const std::vector<Case>& cases, const Lintoptions& o = Lintoptions()) {
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT lets the later cases run after a failure, and the escaped text
    // tells which case it was even when it holds CRs or other control bytes.
    EXPECT_EQ(Lintoutput(c.Text, o), c.Out) << testutil::Escape(c.Text);
  }
}

// The tail of a message that ends in "after the string opened at L:C". It starts with a blank and
// has no line end, so callers add the "\n". As it is a plain array, one side of each `+` has to be
// a std::string already.
const char Unterminated[] =
    " (unterminated string? strings have no escapes; a double quote is written `#34`)";

// The faults tavri-lint is there to find, one row each.
TEST_F(Lint, SyntaxFaults) {
  Expectcases({
      {R"x(("a" -> "b"))x",
       "rules:1:7: error: expected `-` or `/` after `-`: a comment is `-- ...` or "
       "`-/ ... /-` (the arrow is `=>`)\n"},
      {R"x(("a" => "b" $))x", "rules:1:13: error: expected `\"`, `#` or `)`\n"},
      {R"x(("a" => "b")  # comment)x",
       "rules:1:15: error: expected `(`, `[` or a comment (`--` or `-/`) between rules\n"},
      {R"x(("a\"b" => "c"))x",
       std::string("rules:1:6: error: expected `\"`, `#` or `=>` after the string opened "
                   "at 1:2") +
           Unterminated + "\n"},
      {R"x((P1 "a" => "b"))x",
       "rules:1:2: error: expected `$`, a priority (`p` and digits, lower case) or the "
       "left side (`\"` or `#`)\n"},
      {R"x(("a" => ))x",
       "rules:1:9: error: expected the right side (`\"` or `#`; an empty side is `\"\"`); "
       "only blanks may stand after `=>`\n"},
  });
}

// A closing quote missing on line 6 of 12: tavri names offset 110, the
// lint line 7, column 3, and where the string that ran on opened.
TEST_F(Lint, MissingQuoteNamesLineAndColumn) {
  const std::string text =
      "-- greetings\n"
      "(\"hello\" => \"hi\")\n"
      "(\"goodbye\" => \"bye\")\n"
      "(\"thanks\" => \"ta\")\n"
      "(\"please\" => \"pls\")\n"
      "(\"yes\" => \"yep)\n"
      "(\"no\" => \"nope\")\n"
      "(\"maybe\" => \"mb\")\n"
      "(\"later\" => \"l8r\")\n"
      "(\"today\" => \"2day\")\n"
      "(\"tonight\" => \"2nite\")\n"
      "-- end\n";
  // Guards the text itself: if a line above is edited, this stops the test before the places below
  // are compared with stale numbers. find counts from 0, so 109 here is position 110 in the
  // parser's count from 1.
  ASSERT_EQ(text.find("no\""), 109u);  // offset 110 in tavri's message
  // The options are given by position, so the order of the fields in Lintoptions matters here.
  // This combination makes the output carry the source line and the caret.
  EXPECT_EQ(Lintoutput(text, {true, true, true, false}),
            std::string("rules:7:3: error: expected `\"`, `#` or `)` after the string opened "
                        "at 6:11") +
                Unterminated +
                "\n"
                "(\"no\" => \"nope\")\n"
                "  ^\n");
  // Read after Lintoutput, which leaves the result of its parse in lint::Parsed.
  EXPECT_EQ(lint::Parsed.Stop.Position, 110u);
}

TEST_F(Lint, CheckAndWarningFaults) {
  Expectcases({
      {R"x((p1 "a"=>"X")("b"=>"Y")(p2 "c"=>"Z"))x",
       "rules:1:24: error: more than one rule owns priority 2: this rule (given by its "
       "header) and the rule at 1:14 (by default: one more than the rule before it)\n"},
      {R"x(("a" => "b")x",
       "rules:1:1: warning: rule not finished: the text ends before its `)`, and the rule "
       "is left out\n"},
      {"(\"a\"=>\"b\")\n-/ note -/\n(\"c\"=>\"d\")\n",
       "rules:2:1: warning: block comment not closed: it runs to the end of the text (a "
       "block comment ends with `/-`)\n"},
      {"[\"a\" => \"X\"]\n(\"b\" => \"Y\")\n",
       "rules:1:1: warning: disabled rule spans more than one rule: it ends only at the `)` "
       "at 2:12 (a disabled rule ends at its first `)` outside quotes, not at `]`)\n"},
  });
}

// Every parse error offset of the parser's own tests, as line:column.
TEST_F(Lint, ParseErrorPlaces) {
  // The texts used by several rows are named once. A row adds only the place and the line end, so
  // a changed wording is changed here and not in every row.
  const std::string header =
      "expected `$`, a priority (`p` and digits, lower case) or the "
      "left side (`\"` or `#`)";
  const std::string between = "expected `(`, `[` or a comment (`--` or `-/`) between rules";
  const std::string code = "character code after `#` expected";
  const std::string right =
      "expected the right side (`\"` or `#`; an empty side is `\"\"`); "
      "only blanks may stand after `=>`";
  struct Errorcase {
    std::string Text;
    uint64_t Offset;  // as the parser's tests have it
    std::string Out;
  } cases[] = {
      {"x", 1, "rules:1:1: error: " + between + "\n"},
      {"(P1#97=>#98)", 2, "rules:1:2: error: " + header + "\n"},
      {"(p#97=>#98)", 3, "rules:1:3: error: expected the digits of a priority after `p`\n"},
      {"(# =>#98)", 3, "rules:1:3: error: " + code + "\n"},
      {"(#97 # x=>#98)", 8, "rules:1:8: error: expected `\"`, `#` or `=>`\n"},
      {"(#97 # =>#98)", 7, "rules:1:7: error: " + code + "\n"},
      {"(#97=> --c\n#98)", 8, "rules:1:8: error: " + right + "\n"},
      {"(#97 = >#98)", 7, "rules:1:7: error: expected `=>`\n"},
      {"(#97=>#98))", 11, "rules:1:11: error: " + between + "\n"},
      {"(#97=>#98 x)", 11, "rules:1:11: error: expected `\"`, `#` or `)`\n"},
      {"-x", 2,
       "rules:1:2: error: expected `-` or `/` after `-`: a comment is `-- ...` or "
       "`-/ ... /-`\n"},
      {"(#97=>#)", 8, "rules:1:8: error: " + code + "\n"},
      {"(#97=>#98 #)", 12, "rules:1:12: error: " + code + "\n"},
      {"(#97=>)", 7, "rules:1:7: error: " + right + "\n"},
      {"(=>#98)", 2, "rules:1:2: error: " + header + "\n"},
      {"(#97=>#98)\n  ]", 14, "rules:2:3: error: " + between + "\n"},
      {"[(#97=>#98)](#99=>#100)", 12,
       "rules:1:1: warning: disabled rule spans more than one rule: it ends only at the `)` "
       "at 1:11 (a disabled rule ends at its first `)` outside quotes, not at `]`)\n"
       "rules:1:12: error: " +
           between + "\n"},
      // The same faults after other line ends.
      {"(#97=>#98)\r\n  ]", 15, "rules:2:3: error: " + between + "\n"},
      {"(#97=>#98)\r  ]", 14, "rules:2:3: error: " + between + "\n"},
      {"\n\r\r\n(#97 = >#98)", 11, "rules:4:7: error: expected `=>`\n"},
      // The byte at fault ends a line itself.
      {"(#97=\n>#98)", 6, "rules:1:6: error: expected `=>`\n"},
      {"--c\r\n(#97=\r\n>#98)", 11, "rules:2:6: error: expected `=>`\n"},
  };
  // Lintoutput has to come first in each round: the two checks after it read the stop that this
  // call left in lint::Parsed. They hold even for the text that gets a warning before its error,
  // since the stop describes the parse and not the first diagnostic.
  for (const Errorcase& c : cases) {
    EXPECT_EQ(Lintoutput(c.Text), c.Out) << testutil::Escape(c.Text);
    EXPECT_TRUE(lint::Parsed.Stop.Iserror) << testutil::Escape(c.Text);
    EXPECT_EQ(lint::Parsed.Stop.Position, c.Offset) << testutil::Escape(c.Text);
  }
}

// One text for each state that can meet an error; none for the states
// that take every byte.
TEST(Linterrortext, EveryState) {
  // These texts are shared by the count pass and the copy pass of the same piece of a side, so
  // both rows of such a pair have to give the same wording.
  const char* items = "expected `\"`, `#` or `=>`";
  const char* rightitems = "expected `\"`, `#` or `)`";
  const char* code = "character code after `#` expected";
  // Text is what the state alone gives, without the additions that depend on the input, such as
  // where a string opened or the hint about the arrow. A null Text marks a state that has no error
  // text.
  struct Row {
    Parsestate State;
    const char* Text;
  } rows[] = {
      {Parsestate::Betweenrules, "expected `(`, `[` or a comment (`--` or `-/`) between rules"},
      {Parsestate::Disabledrule, nullptr},
      {Parsestate::Disabledquote, nullptr},
      {Parsestate::Commentstart,
       "expected `-` or `/` after `-`: a comment is `-- ...` or `-/ ... /-`"},
      {Parsestate::Linecomment, nullptr},
      {Parsestate::Blockcomment, nullptr},
      {Parsestate::Blockslash, nullptr},
      {Parsestate::Ruleheader,
       "expected `$`, a priority (`p` and digits, lower case) or the left side "
       "(`\"` or `#`)"},
      {Parsestate::Priodigits, "expected the digits of a priority after `p`"},
      {Parsestate::Leftcountstring, nullptr},
      {Parsestate::Leftcountcode, nullptr},
      {Parsestate::Leftcountitems, items},
      {Parsestate::Leftcountarrow, "expected `=>`"},
      {Parsestate::Leftcopyitems, items},
      {Parsestate::Leftcopystring, nullptr},
      {Parsestate::Leftcopycode, code},
      {Parsestate::Leftcopyarrow, "expected `=>`"},
      {Parsestate::Rightstart,
       "expected the right side (`\"` or `#`; an empty side is `\"\"`); only blanks may "
       "stand after `=>`"},
      {Parsestate::Rightcountstring, nullptr},
      {Parsestate::Rightcountcode, nullptr},
      {Parsestate::Rightcountitems, rightitems},
      {Parsestate::Rightcopyitems, rightitems},
      {Parsestate::Rightcopystring, nullptr},
      {Parsestate::Rightcopycode, code},
  };
  // With the check of the order below, this makes the table complete: there are as many rows as
  // states, and row i is the state with value i, so none can be left out or listed twice. A new
  // state fails here until it gets a row.
  ASSERT_EQ(sizeof rows / sizeof rows[0], static_cast<size_t>(rules::Parsestatecnt));
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    // Stops at the first row out of order, as every row after it would be compared with the wrong
    // state.
    ASSERT_EQ(static_cast<size_t>(rows[i].State), i);
    const char* got = lint::Stateerrortext(rows[i].State);
    // The null case is split off so that a state which takes every byte must return a null
    // pointer, not an empty string.
    if (rows[i].Text == nullptr) {
      EXPECT_EQ(got, nullptr) << i;
    } else {
      ASSERT_NE(got, nullptr) << i;
      EXPECT_STREQ(got, rows[i].Text) << i;
    }
  }
}

// A text that reaches each state that can meet an error, with the state
// and the text it gets (the copy passes read only what the count passes
// accepted, so Leftcopyitems, Leftcopyarrow and Rightcopyitems are never
// reached).
TEST_F(Lint, EveryReachableErrorState) {
  // Message is the full text of the diagnostic, with the additions that Stateerrortext leaves out.
  // Two pairs of rows show when they come: `-x` gets the plain text but `->` also the hint about
  // the arrow, and a `b` right after a closing quote gets the place of the string while a `b`
  // after a blank doesn't.
  struct Row {
    std::string Text;
    Parsestate State;
    std::string Message;
  } rows[] = {
      {"(\"a\"=>\"b\") x", Parsestate::Betweenrules,
       "expected `(`, `[` or a comment (`--` or `-/`) between rules"},
      {"(\"a\" -x", Parsestate::Commentstart,
       "expected `-` or `/` after `-`: a comment is `-- ...` or `-/ ... /-`"},
      {"(\"a\" ->\"b\")", Parsestate::Commentstart,
       "expected `-` or `/` after `-`: a comment is `-- ...` or `-/ ... /-` (the arrow is "
       "`=>`)"},
      {"(q\"a\"=>\"b\")", Parsestate::Ruleheader,
       "expected `$`, a priority (`p` and digits, lower case) or the left side (`\"` or `#`)"},
      {"(p$\"a\"=>\"b\")", Parsestate::Priodigits, "expected the digits of a priority after `p`"},
      {"(\"a\" b", Parsestate::Leftcountitems, "expected `\"`, `#` or `=>`"},
      {"(\"a\"b", Parsestate::Leftcountitems,
       std::string("expected `\"`, `#` or `=>` after the string opened at 1:2") + Unterminated},
      {"(#97 =)", Parsestate::Leftcountarrow, "expected `=>`"},
      {"(#=>\"b\")", Parsestate::Leftcopycode, "character code after `#` expected"},
      {"(\"a\"=>-- c\n\"b\")", Parsestate::Rightstart,
       "expected the right side (`\"` or `#`; an empty side is `\"\"`); only blanks may "
       "stand after `=>`"},
      {"(\"a\"=>\"b\" ]", Parsestate::Rightcountitems, "expected `\"`, `#` or `)`"},
      {"(\"a\"=>\"b\"c\")", Parsestate::Rightcountitems,
       std::string("expected `\"`, `#` or `)` after the string opened at 1:7") + Unterminated},
      {"(\"a\"=>#)", Parsestate::Rightcopycode, "character code after `#` expected"},
  };
  for (const Row& r : rows) {
    std::string out = Lintoutput(r.Text);
    // Checks the state apart from the message, since several states share one text and a wrong
    // state could otherwise go unnoticed.
    EXPECT_EQ(lint::Parsed.Stop.State, r.State) << r.Text;
    // ASSERT, because the lines below index the first entry. It also holds that a syntax error in
    // these texts comes alone, with no warning beside it.
    ASSERT_EQ(lint::Diaglist.size(), 1u) << r.Text;
    EXPECT_EQ(lint::Diagnostictext(lint::Diaglist[0]), r.Message) << r.Text;
    EXPECT_EQ(lint::Diaglist[0].Level, lint::Severity::Error) << r.Text;
  }
}

// The two checks of tavri, with every pair, both places and how each rule
// got its priority; -ns and -nc change them as they change tavri's.
TEST_F(Lint, Checks) {
  const std::string lowest =
      "error: the first rule to be tried has an empty left side and does not terminate: "
      "it applies in every step, and the run never ends\n";
  Expectcases({
      {"(p5\"A\"=>\"B\")(p1\"\"=>\"D\")",
       "rules:1:1: warning: rule can never apply: the rule at 1:13, tried before it, has an "
       "empty left side\n"
       "rules:1:13: " +
           lowest},
      {"(p5\"A\"=>\"B\")(p1$\"\"=>\"D\")",
       "rules:1:1: warning: rule can never apply: the rule at 1:13, tried before it, has an "
       "empty left side\n"},
      {"(\"\"=>\"B\")(p0\"C\"=>\"D\")",
       "rules:1:1: " + lowest +
           "rules:1:10: error: more than one rule owns priority 0: this rule (given by its "
           "header) and the rule at 1:1 (by default, as the first rule)\n"
           "rules:1:10: warning: rule can never apply: the rule at 1:1, tried before it, has an "
           "empty left side\n"},
      {"(p3\"a\"=>\"\")\n(p3\"b\"=>\"\")\n(p3\"c\"=>\"\")",
       "rules:2:1: error: more than one rule owns priority 3: this rule (given by its "
       "header) and the rule at 1:1 (given by its header)\n"
       "rules:3:1: error: more than one rule owns priority 3: this rule (given by its "
       "header) and the rule at 2:1 (given by its header)\n"},
      {"(p1\"a\"=>\"\")(p2\"b\"=>\"\")(p1\"c\"=>\"\")",
       "rules:1:23: error: more than one rule owns priority 1: this rule (given by its "
       "header) and the rule at 1:1 (given by its header)\n"},
      // Both by default: the second wraps round to 0.
      {"(\"c\"=>\"\")(p4294967295\"a\"=>\"\")(\"b\"=>\"\")",
       "rules:1:30: error: more than one rule owns priority 0: this rule (by default: one "
       "more than the rule before it) and the rule at 1:1 (by default, as the first rule)\n"},
      // A "p" in a comment of the header gives no priority.
      {"(\"a\"=>\"\")( -- p1\n \"b\"=>\"\")(p1 \"c\"=>\"\")",
       "rules:2:10: error: more than one rule owns priority 1: this rule (given by its "
       "header) and the rule at 1:10 (by default: one more than the rule before it)\n"},
      // A text without a rule, that nothing else explains.
      {"", Norule},
      {"-- nothing but a comment\n[ \"a\" => \"b\" )", Norule},
  });
  Lintoptions nosort;
  nosort.Issort = false;
  Expectcases(
      {
          {"(p1\"a\"=>\"\")(p2\"b\"=>\"\")(p1\"c\"=>\"\")", ""},
          {"(p2\"a\"=>\"\")(p2\"b\"=>\"\")",
           "rules:1:12: error: more than one rule owns priority 2: this rule (given by its "
           "header) and the rule at 1:1 (given by its header)\n"},
          {"(p9\"A\"=>\"B\")(p1\"\"=>\"D\")",
           "rules:1:13: warning: the run can never end: this rule, tried 2nd, has an empty left "
           "side, so it applies to every word that the rule tried before it leaves, and neither "
           "of the two terminates\n"},
          {"(p1\"\"=>\"D\")(p9\"A\"=>\"B\")", "rules:1:1: " + lowest +
                                                  "rules:1:12: warning: rule can never apply: the "
                                                  "rule at 1:1, tried before it, has an "
                                                  "empty left side\n"},
          {"(p2\"a\"=>\"\")(p1\"ba\"=>\"\")",
           "rules:1:12: warning: rule can never apply: the left side of the rule at 1:1, tried "
           "before it, occurs in its left side\n"},
      },
      nosort);
  Lintoptions nocheck;
  nocheck.Ischeck = false;
  // Without the check, the first rule's fault is the warning below.
  const std::string endless1st =
      "warning: the run can never end: this rule, tried 1st, has an empty left side, so it "
      "applies to every word, and it does not terminate\n";
  Expectcases(
      {
          {"(p1 \"a\"=>\"X\")(\"b\"=>\"Y\")(p2 \"c\"=>\"Z\")", ""},
          {"(\"\"=>\"a\")", "rules:1:1: " + endless1st},
          {"(\"\"=>\"a\")(\"b\"=>\"\")", "rules:1:1: " + endless1st +
                                             "rules:1:10: warning: rule can never apply: the rule "
                                             "at 1:1, tried before it, has an "
                                             "empty left side\n"},
      },
      nocheck);
}

// A rule is dead if the left side of a rule tried before it occurs anywhere in its own, since the
// earlier one then applies whenever it could. The message has three forms, for an earlier side
// that is empty, equal or a proper part. The bytes are compared, not the way they are written, so
// `#97 #98` and `"a" "b"` are the same side.
TEST_F(Lint, Deadrules) {
  // Ends just before the place, so it serves both the form for the same left side and the one for
  // an empty left side; the case supplies the place and the reason.
  const std::string same = "warning: rule can never apply: the rule at ";
  Expectcases({
      {"(\"ab\"=>\"x\")(\"xaby\"=>\"\")",
       "rules:1:12: warning: rule can never apply: the left side of the rule at 1:1, tried "
       "before it, occurs in its left side\n"},
      {"(\"a\"=>\"1\")\n(\"a\"=>\"2\")",
       "rules:2:1: " + same + "1:1, tried before it, has the same left side\n"},
      // Written differently, the same bytes.
      {"(#97 #98=>\"\")(\"a\" \"b\"=>\"\")",
       "rules:1:14: " + same + "1:1, tried before it, has the same left side\n"},
      {"(#97#98=>\"\")(\"xab\"=>\"\")",
       "rules:1:13: warning: rule can never apply: the left side of the rule at 1:1, tried "
       "before it, occurs in its left side\n"},
      // The first rule that covers it is named.
      {"(\"b\"=>\"\")(\"ab\"=>\"\")(\"zab\"=>\"\")",
       "rules:1:10: warning: rule can never apply: the left side of the rule at 1:1, tried "
       "before it, occurs in its left side\n"
       "rules:1:20: warning: rule can never apply: the left side of the rule at 1:1, tried "
       "before it, occurs in its left side\n"},
      {"($\"\"=>\"\")(\"a\"=>\"\")(\"a\"=>\"\")",
       "rules:1:10: " + same +
           "1:1, tried before it, has an empty left side\n"
           "rules:1:19: " +
           same + "1:1, tried before it, has an empty left side\n"},
      // The sorted order counts: "ba" is tried first, and "a" does not hold it.
      {"(p2\"a\"=>\"\")(p1\"ba\"=>\"\")", ""},
      {"(\"ab\"=>\"\")(\"ba\"=>\"\")(\"aab\"=>\"\")(\"bba\"=>\"\")",
       "rules:1:21: warning: rule can never apply: the left side of the rule at 1:1, tried "
       "before it, occurs in its left side\n"
       "rules:1:32: warning: rule can never apply: the left side of the rule at 1:11, tried "
       "before it, occurs in its left side\n"},
      // An overlap is not an occurrence.
      {"(\"abc\"=>\"\")(\"bcd\"=>\"\")(\"ab\"=>\"\")", ""},
  });
}

// Diagnostics come in runs in the order of the text (the rules in the order
// tried, then the text's own warnings): they end up in the order of the
// text, those at the same byte in the order found, whether there are a few
// runs (merged) or many (sorted).
TEST_F(Lint, DiagnosticsInTheOrderOfTheText) {
  // Each list gives the offsets in the order in which the diagnostics are added. The fourth has
  // the runs 7 8 9, 1 2 8 and 0 8: the three 8s come from different runs and must stay in the
  // order of their indexes 1, 5 and 7, which a merge that takes equal entries from the wrong side
  // would break.
  const std::vector<std::vector<uint64_t>> lists = {
      {}, {5}, {1, 4, 4, 9}, {7, 8, 9, 1, 2, 8, 0, 8}, {3, 3, 1, 3, 0, 3},
  };
  // Gives 100, 50, 99, 50 and so on down to 1, 50. The value 50 occurs 101 times, once from the
  // falling numbers as well, so a sort that isn't stable would be likely to show.
  std::vector<uint64_t> many;  // 100 runs
  for (uint64_t k = 0; k < 100; ++k) {
    many.push_back(100 - k);
    many.push_back(50);
  }
  std::vector<std::vector<uint64_t>> all = lists;
  all.push_back(many);
  for (const std::vector<uint64_t>& ofs : all) {
    // The list is global and the fixture resets it only between tests, so without this the entries
    // of the last round would be counted into this one.
    lint::Cleardiagnostics();
    for (size_t i = 0; i < ofs.size(); ++i) {
      // The text is the index at which the entry was added. It is what tells entries with equal
      // offsets apart and so makes the order among them visible.
      lint::Adddiagnostic(ofs[i], lint::Severity::Warning, std::to_string(i));
    }
    lint::Sortdiagnostics();
    // The reference is a permutation: the indexes are sorted stably by the offset they stand for,
    // so want[i] is the index of the entry that belongs in place i.
    std::vector<size_t> want(ofs.size());
    for (size_t i = 0; i < want.size(); ++i) want[i] = i;
    std::stable_sort(want.begin(), want.end(), [&](size_t a, size_t b) { return ofs[a] < ofs[b]; });
    // Must hold before the loop, which indexes the list by the size of the reference.
    ASSERT_EQ(lint::Diaglist.size(), ofs.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(lint::Diaglist[i].Ofs, ofs[want[i]]);
      EXPECT_EQ(lint::Diagnostictext(lint::Diaglist[i]), std::to_string(want[i]));
    }
  }
}

// A rule that does not terminate and whose sides are equal loops as soon
// as it applies; the same rule terminating ends the run. The sides are
// compared as bytes, however they are written.
TEST_F(Lint, Stillrules) {
  const std::string still =
      "warning: the two sides of this rule are equal and it does not terminate: once it applies, "
      "it leaves the word as it was and applies again in every step, and the run never ends (a "
      "terminating rule, with `$`, would end it there)\n";
  Expectcases({
      {"(\"a\" => \"a\")", "rules:1:1: " + still},
      {"($ \"a\" => \"a\")", ""},
      {"(\"x\" => \"c\")\n(#97 \"b\" => \"a\" #98)", "rules:2:1: " + still},
      // One that can never apply is said to be so, and no more.
      {"(\"b\" => \"c\")\n(\"ab\" => \"ab\")",
       "rules:2:1: warning: rule can never apply: the left side of the rule at 1:1, tried before "
       "it, occurs in its left side\n"},
      {"(\"ab\" => \"ba\") (\"a\" => \"aa\")", ""},
      {"(\"b\" => \"c\") (\"\" => \"\")",
       "rules:1:14: warning: the run can never end: this rule, tried 2nd, has an empty left "
       "side, so it applies to every word that the rule tried before it leaves, and neither of "
       "the two terminates\nrules:1:14: " +
           still},
  });
}

// The run is endless if a rule with an empty left side is reached and neither it nor a rule tried
// before it terminates: some rule then applies in every step. One `$` among them is enough to
// leave it unproven, while a `$` on a later rule changes nothing, as that rule is never tried.
TEST_F(Lint, Endlessruns) {
  // Stops before the ordinal, which is the place in the order tried and not in the text.
  const std::string never = "warning: the run can never end: this rule, tried ";
  // The wording for exactly one rule before the empty one. With more the message gives their
  // number, as in "the 3 rules tried before it leave".
  const std::string one =
      ", has an empty left side, so it applies to every word that the rule tried before it "
      "leaves, and neither of the two terminates\n";
  Expectcases({
      {"(\"b\" => \"c\") (\"\" => \"x\")", "rules:1:14: " + never + "2nd" + one},
      // A terminating rule before it, or the rule itself terminating.
      {"($ \"b\" => \"c\") (\"\" => \"x\")", ""},
      {"(\"b\" => \"c\") ($ \"\" => \"x\")", ""},
      // One after it is never tried.
      {"(\"b\"=>\"c\")(\"\"=>\"x\")($\"a\"=>\"\")",
       "rules:1:11: " + never + "2nd" + one +
           "rules:1:20: warning: rule can never apply: the rule at 1:11, tried before it, has an "
           "empty left side\n"},
      {"(\"a\"=>\"b\")\n(\"b\"=>\"a\")\n(\"c\"=>\"\")\n(\"\"=>\"c\")",
       "rules:4:1: " + never +
           "4th, has an empty left side, so it applies to every word that the 3 rules tried before "
           "it leave, and neither it nor any of them terminates\n"},
      // The order in which the rules are tried counts, not the file's.
      {"(p3 $\"a\"=>\"\")(p1\"b\"=>\"c\")(p2\"\"=>\"x\")",
       "rules:1:1: warning: rule can never apply: the rule at 1:26, tried before it, has an "
       "empty left side\n"
       "rules:1:26: " +
           never + "2nd" + one},
      {"(p1 $\"a\"=>\"\")(p3\"b\"=>\"c\")(p2\"\"=>\"x\")",
       "rules:1:14: warning: rule can never apply: the rule at 1:26, tried before it, has an "
       "empty left side\n"},
      // No rule with an empty left side: nothing can be proven.
      {"(\"a\"=>\"aa\")", ""},
  });
  // The same kind of rules in the order of the text. In the first case the `$` rule with p3 is now
  // tried before the empty one, so nothing is reported, though with the sort it came after it and
  // the warning was given.
  Lintoptions nosort;
  nosort.Issort = false;
  Expectcases(
      {
          {"(p3 $\"a\"=>\"\")(p1\"b\"=>\"c\")(p2\"\"=>\"x\")", ""},
          {"(p1\"a\"=>\"b\")(p3\"b\"=>\"c\")(p2\"\"=>\"x\")",
           "rules:1:25: " + never +
               "3rd, has an empty left side, so it applies to every word that the 2 rules tried "
               "before "
               "it leave, and neither it nor any of them terminates\n"},
      },
      nosort);
}

TEST_F(Lint, EndlessrunCountsInEnglish) {
  // Starts at 3 because places 1 and 2 have wordings of their own. The cases cover the endings
  // that follow the last digit, as in 21st, 22nd and 23rd, and the ones that don't: 11 to 13, and
  // again 111 and 112, take "th".
  struct Ordinalcase {
    int Place;
    const char* Text;
  } cases[] = {{3, "3rd"},   {11, "11th"}, {12, "12th"},   {13, "13th"},   {21, "21st"},
               {22, "22nd"}, {23, "23rd"}, {101, "101st"}, {111, "111th"}, {112, "112th"}};
  for (const Ordinalcase& c : cases) {
    // Rules of distinct single bytes, none terminating, then the empty side.
    std::string text;
    // The codes are written as digits, so code 10 puts no line end into the text and code 34 opens
    // no string. They go up to 111, below 256, so none brings a warning about its value, and being
    // distinct no rule covers another. Each rule has its own line, which puts the empty side on
    // line Place.
    for (int i = 1; i < c.Place; ++i) text += "(#" + std::to_string(i) + "=>\"\")\n";
    text += "(\"\"=>\"x\")";
    EXPECT_EQ(Lintoutput(text),
              "rules:" + std::to_string(c.Place) +
                  ":1: warning: the run can never end: this rule, tried " + c.Text +
                  ", has an empty left side, so it applies to every word that the " +
                  std::to_string(c.Place - 1) +
                  " rules tried before it leave, and neither it nor any of them terminates\n")
        << c.Place;
  }
}

TEST_F(Lint, Textwarnings) {
  const std::string unfinished =
      "warning: rule not finished: the text ends before its `)`, and the rule is left out\n";
  const std::string comment =
      "warning: block comment not closed: it runs to the end of the text (a block comment "
      "ends with `/-`)\n";
  const std::string spans = "warning: disabled rule spans more than one rule: ";
  const std::string why = " (a disabled rule ends at its first `)` outside quotes, not at `]`)\n";
  Expectcases({
      {"(", "rules:1:1: " + unfinished},
      {"(\"a\"=>\"b\")(p5", "rules:1:11: " + unfinished},
      {"(\"a\" -- note", "rules:1:1: " + unfinished},
      {"(\"a\" -/ x -/ => \"b\")", "rules:1:1: " + unfinished + "rules:1:6: " + comment},
      {"-/-(\"a\"=>\"b\")", "rules:1:1: " + comment},
      {"-//-(\"a\"=>\"b\")", ""},
      {"(\"a\"=>\"b\") -- note without a line end", ""},
      {"(\"a\"=>\"b\")-", ""},
      {"[\"a\"=>\"b\"](\"c\"=>\"d\")",
       "rules:1:1: " + spans + "it ends only at the `)` at 1:20" + why},
      {"(\"a\"=>\"b\")[ \"c\" => \"d\" ] (\"e\"=>\"f\"",
       "rules:1:11: " + spans + "it runs to the end of the text" + why},
      {"[ \"a\" => \"b\" \"c\" => \"d\" )",
       "rules:1:1: " + spans + "it ends only at the `)` at 1:25" + why},
      {"[ \"(\" => \"x\" )", Norule},
      {"[ \"a\" => \")\" never tried )", Norule},
      {"[ unclosed, one arrow => ", Norule},
      // Digit runs whose value does not fit.
      {"(p4294967296\"a\"=>\"\")",
       "rules:1:2: warning: priority does not fit in 32 bits: it is taken modulo 2^32, as 0\n"},
      {"(p4294967295\"a\"=>\"\")", ""},
      {"(p0000000000004294967295\"a\"=>\"\")", ""},
      {"(#256=>#0)", Stillrule + "rules:1:2: warning: character code above 255: it is taken "
                                 "modulo 256, as 0\n"},
      {"(#97 #321=>#0)",
       "rules:1:6: warning: character code above 255: it is taken modulo 256, as 65\n"},
      {"(\"a\"=>#1000000000321)",
       "rules:1:7: warning: character code above 255: it is taken modulo 256, as 65\n"},
      {"(\"#999\" -- #999\n=>\"p99999999999\" -/ #999 /-)", ""},
      {"(\"a\"=>#999", "rules:1:1: " + unfinished},
      {"(#999=>\"a\") x",
       "rules:1:2: warning: character code above 255: it is taken modulo 256, as 231\n"
       "rules:1:13: error: expected `(`, `[` or a comment (`--` or `-/`) between rules\n"},
      {"(#999=>\"a\" x)", "rules:1:12: error: expected `\"`, `#` or `)`\n"},
  });
}

// Text that swallows the rules after it: a "--" comment past a lone CR
// (it ends only at a LF) and a string left open in a disabled rule.
TEST_F(Lint, SwallowedRules) {
  const std::string comment = "warning: comment runs on past the lone CR at ";
  const std::string lost =
      ": the rules there are part of the comment (a `--` comment ends only at a LF)\n";
  const std::string open =
      "warning: string in a disabled rule not closed: from this `\"` on the quotes pair up "
      "wrongly and the disabled rule takes in the rest of the text, the rules there "
      "included\n";
  Expectcases({
      {"-- sort\r(\"a\"=>\"b\")\r(\"b\"=>\"c\")\r",
       "rules:1:1: " + comment + "1:8 to the end of the text" + lost},
      {"(\"a\"=>\"b\")\r-- a\r(\"c\"=>\"d\")\n(\"e\"=>\"f\")",
       "rules:2:1: " + comment + "2:5 to the LF at 3:11" + lost},
      // A comment in a side is read twice and reported once.
      {"(\"a\" -- x\r \"c\"\n=> \"b\")", "rules:1:6: " + comment + "1:10 to the LF at 2:5" + lost},
      {"(\"a\" -- x\r=> \"b\")\r",
       "rules:1:1: warning: rule not finished: the text ends before its `)`, and the rule is "
       "left out\nrules:1:6: " +
           comment + "1:10 to the end of the text" + lost},
      // Nothing but comments and blanks after the lone CR, or no lone CR.
      {"-- a\r  -- b\r \r\n(\"a\"=>\"b\")", ""},
      {"-- a\r\n(\"a\"=>\"b\")\r\n", ""},
      {"-- a\r", Norule},
      {"(\"a\"=>\"b\")\r(\"c\"=>\"d\")\r", ""},
      // The string that runs over a line end is where the pairing goes wrong.
      {"[\"x\" => \"y\" \"\n(\"a\" => \"b\")\n", "rules:1:13: " + open},
      {"[\"x\" => \"y \n(\"a\" => \"b\")\n", "rules:1:9: " + open},
      {"[\"x\" => \"y\" \"\n(#97 => \"b\")\n(\"c\"=>\"d\")", "rules:1:13: " + open},
      {"(\"a\"=>\"b\")\r[\"x\" => \"y\" \"\r(\"a\" => \"b\")\r", "rules:2:13: " + open},
      // Without a line end in a string: the one still open.
      {"[\"x\" => \"y", "rules:1:9: " + open},
      // Closed strings, a string with a line end in a closed disabled rule.
      {"[\"x\" => \"y\"]\n", Norule},
      {"[\"x\" => \"y\nz\")\n(\"a\" => \"b\")", ""},
  });
}

TEST_F(Lint, LineEnds) {
  const std::string tail = ", tried before it, has the same left side\n";
  Expectcases({
      {"(\"a\"=>\"b\")\r\n(\"a\"=>\"c\")",
       "rules:2:1: warning: rule can never apply: the rule at 1:1" + tail},
      {"(\"a\"=>\"b\")\r(\"a\"=>\"c\")",
       "rules:2:1: warning: rule can never apply: the rule at 1:1" + tail},
      {"(\"a\"=>\"b\")\n\r(\"a\"=>\"c\")",
       "rules:3:1: warning: rule can never apply: the rule at 1:1" + tail},
      {"\r\r\n\n  (\"a\"=>\"b\") (\"a\"=>\"c\")",
       "rules:4:14: warning: rule can never apply: the rule at 4:3" + tail},
  });
}

// The column in the message counts bytes, while the caret has to stand under the byte as it is
// shown. The two differ as soon as a character takes several bytes or a byte is shown as a code.
TEST_F(Lint, SourceLineAndCaret) {
  Lintoptions caret;
  caret.Iscaret = true;
  const std::string dead = "warning: rule can never apply: the rule at ";
  // Tabs stay tabs, a character of several bytes takes one cell, the
  // source line ends before its CR LF.
  EXPECT_EQ(Lintoutput("\t(\"a\"=>\"b\")\t(\"a\"=>\"c\")\r\n", caret),
            "rules:1:13: " + dead +
                "1:2, tried before it, has the same left side\n"
                "\t(\"a\"=>\"b\")\t(\"a\"=>\"c\")\n"
                "\t          \t^\n");
  Lintoptions utf8 = caret;
  utf8.Isutf8 = true;
  // The two bytes of the letter make the first rule 11 bytes long, so the second starts in column
  // 12. As text the letter takes one cell, so only 10 blanks stand before the caret.
  EXPECT_EQ(Lintoutput("(\"\xc3\xa4\"=>\"b\")(\"\xc3\xa4\"=>\"c\")", utf8),
            "rules:1:12: " + dead +
                "1:1, tried before it, has the same left side\n"
                "(\"\xc3\xa4\"=>\"b\")(\"\xc3\xa4\"=>\"c\")\n"
                "          ^\n");
  // Without UTF-8 as text, and for bytes that are not UTF-8 or not
  // printable, codes: the caret counts their columns.
  EXPECT_EQ(Lintoutput("(\"\xc3\xa4\"=>\"b\")(\"\xc3\xa4\"=>\"c\")", caret),
            "rules:1:12: " + dead +
                "1:1, tried before it, has the same left side\n"
                "(\"#195#164\"=>\"b\")(\"#195#164\"=>\"c\")\n"
                "                 ^\n");
  // The option for UTF-8 doesn't help these bytes: 0xff can't occur in UTF-8, 0x01 isn't
  // printable, and 0xce starts a character but a quote follows. As codes they take 4 + 2 + 4 = 10
  // cells, so the caret has 19 blanks before it though the column is 13.
  EXPECT_EQ(Lintoutput("(\"\xff\x01\xce\"=>\"b\")(\"\xff\x01\xce\"=>\"c\")", utf8),
            "rules:1:13: " + dead +
                "1:1, tried before it, has the same left side\n"
                "(\"#255#1#206\"=>\"b\")(\"#255#1#206\"=>\"c\")\n"
                "                   ^\n");
  // The caret of a fault at a line end stands behind the line.
  EXPECT_EQ(Lintoutput("(#97=\r\n>#98)", caret),
            "rules:1:6: error: expected `=>`\n"
            "(#97=\n"
            "     ^\n");
  // A long line is shown as a window around the column.
  const std::string rule = "(\"a\"=>\"\")";
  const std::string pad(200, ' ');
  // The second rule starts at column 9 + 200 + 1 = 210. The window holds 160 bytes, 80 before the
  // column and 80 from it on, here the rule's 9 and 71 blanks. The leading dots shift the caret by
  // 3, to 83 blanks.
  EXPECT_EQ(Lintoutput(rule + pad + rule + pad, caret),
            "rules:1:210: " + dead +
                "1:1, tried before it, has the same left side\n"
                "..." +
                std::string(80, ' ') + rule + std::string(71, ' ') + "...\n" +
                std::string(83, ' ') + "^\n");
  // With only 9 bytes before the column the window starts at the line's start, so there are no
  // leading dots and no shift. It still holds 160 bytes: 18 for the two rules and 142 blanks.
  EXPECT_EQ(Lintoutput(rule + rule + pad, caret),
            "rules:1:10: " + dead + "1:1, tried before it, has the same left side\n" + rule + rule +
                std::string(142, ' ') + "...\n" + std::string(9, ' ') + "^\n");
}

TEST_F(Lint, Jsonlines) {
  Lintoptions json;
  json.Isjson = true;
  // The double quote in the message has to come out as `\"`, or the line would not be valid JSON.
  // Both rules have the left side `a`, but the second has a syntax error, so the error stands
  // alone and no rule is called dead.
  EXPECT_EQ(Lintoutput("(\"a\"=>\"b\")\n(\"a\" =>\"b\" $)", json),
            "{\"file\":\"rules\",\"line\":2,\"column\":12,\"severity\":\"error\","
            "\"message\":\"expected `\\\"`, `#` or `)`\"}\n");
  EXPECT_EQ(Lintoutput("(\"a\"=>\"b\")(\"a\"=>\"c\")", json),
            "{\"file\":\"rules\",\"line\":1,\"column\":11,\"severity\":\"warning\","
            "\"message\":\"rule can never apply: the rule at 1:1, tried before it, has the "
            "same left side\"}\n");
}

// Every line end has to be stepped over once, and the bytes of a line end belong to the line they
// close.
TEST_F(Lint, Places) {
  // Placeof and Lineof take only an offset and work on the text loaded here, so this has to stand
  // before them.
  testutil::Loadedtext text("ab\ncd\r\nef\rg\n\r\n");
  struct Row {
    uint64_t Ofs;
    uint64_t Line, Column;
  } rows[] = {{0, 1, 1}, {2, 1, 3},  {3, 2, 1},  {5, 2, 3},  {6, 2, 4},  {7, 3, 1},
              {9, 3, 3}, {10, 4, 1}, {11, 4, 2}, {12, 5, 1}, {13, 5, 2}, {14, 6, 1}};
  for (const Row& r : rows) {
    rules::Textplace p = lint::Placeof(r.Ofs);
    EXPECT_EQ(p.Line, r.Line) << r.Ofs;
    EXPECT_EQ(p.Column, r.Column) << r.Ofs;
  }
  uint64_t first, end;
  // Gives the line as a half-open range without its line end. Offset 6 is the LF of a CR LF, yet
  // the range is 3 to 5, just the bytes of `cd`.
  lint::Lineof(6, first, end);
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(end, 5u);
  // At the end of the text, behind the last LF, the line is empty and both bounds are the offset
  // itself.
  lint::Lineof(14, first, end);
  EXPECT_EQ(first, 14u);
  EXPECT_EQ(end, 14u);
}

}  // namespace
