// Runs of the built tavri-lint: standard output, standard error and exit
// status, against files, standard input and tavri's own reports.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "jsoncheck.h"
#include "lint/lintsettings.h"
#include "testutil.h"

namespace {

using testutil::Readfile;
using testutil::Runlint;
using testutil::Runoptions;
using testutil::Runresult;
using testutil::Writefile;

// Runs the built programs as child processes on small rule files written to a temporary directory
// and compares their output byte for byte. The path is much the same in the tests: write files
// through the full path that F gives, start the program with bare names under the options from
// Opt, then check Out, Err and Status. Diagnostics are expected on standard output, while
// unreadable files, unknown options and write errors go to standard error. Several tests also run
// tavri or tavri-test on the same file, so that the lint and the program it speaks for cannot
// drift apart.
class Lintrun : public ::testing::Test {
 protected:
  // The framework builds a new fixture object for each test, so a file such as "rules" written by
  // one test is not seen by the next. Within one test a second Writefile to the same name replaces
  // the text, which the loops below rely on.
  testutil::Tempdir dir_;
  // The run is set up on the temporary directory, so bare names such as "rules" are found there
  // and come back unchanged at the head of the diagnostics. Runs of tavri take these options too
  // and then report under the name tavri-lint, which lets their error lines be compared directly
  // with the lint's.
  Runoptions Opt() const {
    Runoptions o = testutil::Runin(dir_.Path());
    o.Argv0 = "tavri-lint";
    return o;
  }
  std::string F(const std::string& name) const { return dir_.File(name); }
  // Covers runs that need nothing beyond Opt. A test that sets standard input, a closed output or
  // a locale changes a copy of Opt and calls Runlint itself.
  Runresult Run(const std::vector<std::string>& args) { return Runlint(args, Opt()); }
};

const char Readmerules[] =
    "-- sort a and b, then mark the c\n"
    "(p1 \"ba\" => \"ab\")\n"
    "(\"b\" => \"B\")\n"
    "(p2 \"cab\" => \"C\")\n"
    "[\"x\" => \"y\"]\n"
    "(\"c\" => \"C\")\n";

const char Readmeclash[] =
    "rules:4:1: error: more than one rule owns priority 2: this rule (given by its header) "
    "and the rule at 3:1 (by default: one more than the rule before it)\n";
const char Readmedead[] =
    "rules:4:1: warning: rule can never apply: the left side of the rule at 3:1, tried "
    "before it, occurs in its left side\n";
const char Readmedisabled[] =
    "rules:5:1: warning: disabled rule spans more than one rule: it ends only at the `)` at "
    "6:12 (a disabled rule ends at its first `)` outside quotes, not at `]`)\n";

// The session the README shows.
TEST_F(Lintrun, ReadmeSession) {
  Writefile(F("rules"), Readmerules);
  Runresult r = Run({"--no-caret", "rules"});
  EXPECT_EQ(r.Out, std::string(Readmeclash) + Readmedead + Readmedisabled);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Status, 2);
  r = Run({"rules"});
  // Without --no-caret each diagnostic is followed by its source line and a caret, even when two
  // of them point at the same place, as the first two do. For the disabled rule that spans two
  // lines, just the line where it starts is shown.
  EXPECT_EQ(r.Out, std::string(Readmeclash) + "(p2 \"cab\" => \"C\")\n^\n" + Readmedead +
                       "(p2 \"cab\" => \"C\")\n^\n" + Readmedisabled + "[\"x\" => \"y\"]\n^\n");
  EXPECT_EQ(r.Status, 2);
}

// Two files in which tavri loses every rule without a word: the lint
// names the place where the swallowing starts.
TEST_F(Lintrun, SwallowedRules) {
  // In the first text the comment is 9 bytes long, so the lone CR stands in column 10, and with no
  // LF the comment runs to the end. In the second, the quote at column 13 pairs with the first
  // quote of the next line. From there inside and outside are swapped, and the final `)` falls
  // within a string, where it cannot close the disabled rule.
  struct Case {
    const char* Name;
    std::string Text;
    std::string Out;
  } cases[] = {
      {"crcomment", "-- a to b\r(\"a\" => \"b\")\r(\"b\" => \"c\")\r",
       "crcomment:1:1: warning: comment runs on past the lone CR at 1:10 to the end of the "
       "text: the rules there are part of the comment (a `--` comment ends only at a LF)\n"},
      {"openstring", "[\"x\" => \"y\" \"\n(\"a\" => \"b\")\n",
       "openstring:1:13: warning: string in a disabled rule not closed: from this `\"` on the "
       "quotes pair up wrongly and the disabled rule takes in the rest of the text, the rules "
       "there included\n"},
  };
  for (const Case& c : cases) {
    Writefile(F(c.Name), c.Text);
    Runresult r = Run({"--no-caret", c.Name});
    EXPECT_EQ(r.Out, c.Out) << c.Name;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Status, 1) << c.Name;
    // tavri takes the file and applies none of its rules.
    Runoptions o = Opt();
    o.Stdin = testutil::Stdinkind::File;
    o.Stdindata = "a";
    // The word is "a", which the swallowed rule "a" => "b" would change if it were in force.
    // Getting "a" back with status 0 shows that tavri raises no complaint, so the lint's warning
    // is the sole sign of the loss.
    Runresult t = testutil::Runtavri({"-i", "-", "-r", c.Name, "-o", "-"}, o);
    EXPECT_EQ(t.Out, "a") << c.Name;
    EXPECT_EQ(t.Status, 0) << c.Name;
  }
}

// The status is that of the worst finding over all the files: 2 for an error, 1 for warnings
// alone, 0 for neither. A clean file after a bad one does not lower it, and the diagnostics come
// in the order of the arguments.
TEST_F(Lintrun, ExitStatus) {
  Writefile(F("clean"), "(\"a\"=>\"b\")\n");
  Writefile(F("warn"), "(\"a\"=>\"b\")(\"a\"=>\"c\")");
  Writefile(F("bad"), "(\"a\"=>\"b\" x)");
  const std::string warnline =
      "warn:1:11: warning: rule can never apply: the rule at 1:1, tried before it, has the "
      "same left side\n";
  const std::string badline = "bad:1:11: error: expected `\"`, `#` or `)`\n";
  struct Case {
    std::vector<std::string> Args;
    std::string Out;
    int Status;
  } cases[] = {
      {{"clean"}, "", 0},
      {{"--no-caret", "warn"}, warnline, 1},
      {{"--no-caret", "bad"}, badline, 2},
      {{"--no-caret", "clean", "warn", "clean"}, warnline, 1},
      {{"--no-caret", "bad", "warn"}, badline + warnline, 2},
      {{"warn", "--no-caret", "clean"}, warnline, 1},  // options anywhere
  };
  for (const Case& c : cases) {
    Runresult r = Run(c.Args);
    EXPECT_EQ(r.Out, c.Out) << c.Args.back();
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Status, c.Status) << c.Args.back();
  }
}

TEST_F(Lintrun, ExamplesAreClean) {
  std::vector<std::string> files;
  for (const char* name :
       {"binary-increment", "binary-to-unary", "busy-beaver", "priorities", "shopping",
        "shopping-terminating", "sort-letters", "unary-addition", "unary-multiplication"}) {
    std::string d = std::string(TAVRI_EXAMPLES) + "/" + name;
    // The names are collected and linted in a single run after the loop, so one diagnostic for one
    // example is enough to fail the test. The output of tavri goes to the temporary directory,
    // which leaves the example directories as they are.
    files.push_back(d + "/rules");
    // tavri runs each of them.
    Runresult t = testutil::Runtavri({"-i", d + "/input", "-r", d + "/rules", "-o", F("out")},
                                     Opt());
    EXPECT_EQ(t.Status, 0) << name;
  }
  Runresult r = Run(files);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Status, 0);
}

// A run that no word can end, in the order the rules are tried.
TEST_F(Lintrun, RunThatCanNeverEnd) {
  Writefile(F("grows"), "(\"b\" => \"c\")\n(\"\" => \"x\")\n");
  // Differs from "grows" by the `$` alone, which makes the first rule terminating. A word with a
  // "b" in it then ends the run, so the warning must not appear.
  Writefile(F("ends"), "($ \"b\" => \"c\")\n(\"\" => \"x\")\n");
  // The priorities reverse the file's order: sorted, the "b" rule is tried first and the empty
  // left side second. With -ns the empty left side comes first, which is an error while checking
  // is on. Adding -nc turns that error into the warning about a run that never ends, and the
  // status drops from 2 to 1.
  Writefile(F("order"), "(p2 \"\" => \"x\")\n(p1 \"b\" => \"c\")\n");
  const std::string tried = ":1: warning: the run can never end: this rule, tried ";
  const std::string second =
      "2nd, has an empty left side, so it applies to every word that the rule tried before it "
      "leaves, and neither of the two terminates\n";
  const std::string first =
      "1st, has an empty left side, so it applies to every word, and it does not terminate\n";
  struct Case {
    std::vector<std::string> Args;
    std::string Out;
    int Status;
  } cases[] = {
      {{"grows"}, "grows:2" + tried + second + "(\"\" => \"x\")\n^\n", 1},
      {{"--no-caret", "grows", "ends"}, "grows:2" + tried + second, 1},
      {{"ends"}, "", 0},
      // Sorted, the rule with the empty left side is tried second; in the
      // file's order, first: tavri refuses that, and lint says so once.
      {{"--no-caret", "order"}, "order:1" + tried + second, 1},
      {{"--no-caret", "-ns", "order"},
       "order:1:1: error: the first rule to be tried has an empty left side and does not "
       "terminate: it applies in every step, and the run never ends\n"
       "order:2:1: warning: rule can never apply: the rule at 1:1, tried before it, has an "
       "empty left side\n",
       2},
      {{"--no-caret", "-ns", "-nc", "order"},
       "order:1" + tried + first +
           "order:2:1: warning: rule can never apply: the rule at 1:1, tried before it, has an "
           "empty left side\n",
       1},
  };
  for (const Case& c : cases) {
    Runresult r = Run(c.Args);
    EXPECT_EQ(r.Out, c.Out) << c.Args.back();
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Status, c.Status) << c.Args.back();
  }
}

TEST_F(Lintrun, StandardInput) {
  const std::string text = "(\"a\"=>\"b\")\n(\"a\" -> \"c\")\n";
  const std::string line =
      "<stdin>:2:7: error: expected `-` or `/` after `-`: a comment is `-- ...` or "
      "`-/ ... /-` (the arrow is `=>`)\n";
  // Six runs must agree: no file argument, "-" and an empty name all mean standard input, each
  // tried with a pipe and with a file. The fault is at 2:7 because the `-` at column 6 is read as
  // the start of a comment and the `>` after it does not fit.
  for (testutil::Stdinkind kind : {testutil::Stdinkind::Pipe, testutil::Stdinkind::File}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--no-caret"}, std::vector<std::string>{"--no-caret", "-"},
          std::vector<std::string>{"--no-caret", ""}}) {
      Runoptions o = Opt();
      o.Stdin = kind;
      o.Stdindata = text;
      Runresult r = Runlint(args, o);
      EXPECT_EQ(r.Out, line);
      EXPECT_EQ(r.Err, "");
      EXPECT_EQ(r.Status, 2);
    }
  }
  // A pipe far longer than one transfer is read to its end.
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "(\"k" + std::to_string(i) + "z\" => \"v\")\n";
  big += "  (\"a\" => \"b\" $)\n";
  Runoptions o = Opt();
  o.Stdin = testutil::Stdinkind::Pipe;
  o.Stdindata = big;
  Runresult r = Runlint({"--no-caret"}, o);
  EXPECT_EQ(r.Out, "<stdin>:5001:15: error: expected `\"`, `#` or `)`\n");
  EXPECT_EQ(r.Status, 2);
}

// A file that cannot be read: tavri's report line, status 2, and the other
// files are still checked.
TEST_F(Lintrun, UnreadableFiles) {
  Writefile(F("input"), "x");
  ::mkdir(F("dir").c_str(), 0777);
  Writefile(F("warn"), "(\"a\"=>\"b\")(\"a\"=>\"c\")");
  Writefile(F("bad"), "(\"a\"=>\"b\" x)");
  // What tavri writes for each, under the same invocation name.
  Runoptions t = Opt();
  Runresult missing = testutil::Runtavri({"-r", "missing"}, t);
  Runresult dir = testutil::Runtavri({"-r", "dir"}, t);
  // Fatal checks, since the error text of these two runs is the expected value further down. The
  // statuses differ by program: tavri ends with 42 here, the lint with 2.
  ASSERT_EQ(missing.Status, 42);
  ASSERT_EQ(dir.Status, 42);
  // Only the start of each line is spelled out, because what follows "at " is left open here. The
  // complete lines are compared later, the lint's against tavri's.
  const std::string head442 =
      "tavri-lint: cannot open file `missing' for reading (No such file or directory) "
      "(error #442 at ";
  const std::string head401 = "tavri-lint: cannot open directory `dir' (error #401 at ";
  EXPECT_EQ(missing.Err.compare(0, head442.size(), head442), 0) << missing.Err;
  EXPECT_EQ(dir.Err.compare(0, head401.size(), head401), 0) << dir.Err;

  Runresult r = Run({"--no-caret", "warn", "missing", "dir", "bad"});
  EXPECT_EQ(r.Out,
            "warn:1:11: warning: rule can never apply: the rule at 1:1, tried before it, has "
            "the same left side\n"
            "bad:1:11: error: expected `\"`, `#` or `)`\n");
  // The two reports stand in argument order on standard error, while the diagnostics of "warn" and
  // "bad" around them go to standard output. An unreadable file therefore neither stops the run
  // nor mixes into the results.
  EXPECT_EQ(r.Err, missing.Err + dir.Err);
  EXPECT_EQ(r.Status, 2);

  // Only warnings in the files read: still 2.
  r = Run({"warn", "missing"});
  EXPECT_EQ(r.Status, 2);
  r = Run({"missing"});
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, missing.Err);
  EXPECT_EQ(r.Status, 2);
}

// The offset tavri names is the line and column the lint names.
TEST_F(Lintrun, SameFaultAsTavri) {
  Writefile(F("input"), "x");
  Writefile(F("rules"), "(\"one\" => \"1\")\r\n(\"two\" => \"2)\r\n(\"three\" => \"3\")\r\n");
  Runresult t = testutil::Runtavri({}, Opt());
  EXPECT_EQ(t.Status, 16);
  EXPECT_EQ(t.Err, "error parsing rules at offset 34, halting\n");  // the "t" of three
  Runresult r = Run({"rules"});
  EXPECT_EQ(r.Out,
            "rules:3:3: error: expected `\"`, `#` or `)` after the string opened at 2:11 "
            "(unterminated string? strings have no escapes; a double quote is written "
            "`#34`)\n"
            "(\"three\" => \"3\")\n"
            "  ^\n");
  EXPECT_EQ(r.Status, 2);

  // The rule at 1:14 gets 1 + 1 = 2 by default, and the one at 1:24 asks for 2 in its header. The
  // clash is reported at the later rule and names the earlier.
  Writefile(F("rules"), "(p1 \"a\"=>\"X\")(\"b\"=>\"Y\")(p2 \"c\"=>\"Z\")");
  t = testutil::Runtavri({}, Opt());
  EXPECT_EQ(t.Status, 18);
  EXPECT_EQ(t.Err, "more then one rule owns priority 2, halting\n");
  r = Run({"--no-caret", "rules"});
  EXPECT_EQ(r.Out,
            "rules:1:24: error: more than one rule owns priority 2: this rule (given by its "
            "header) and the rule at 1:14 (by default: one more than the rule before it)\n");
  // The same options make both accept it.
  t = testutil::Runtavri({"-nc"}, Opt());
  EXPECT_EQ(t.Status, 0);
  r = Run({"-nc", "rules"});
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Status, 0);
  r = Run({"--noCheck", "rules"});
  EXPECT_EQ(r.Status, 0);

  // In file order the first rule terminates the run on "x" at once.
  Writefile(F("rules"), "(p9 $\"x\"=>\"y\")(p1 \"\"=>\"z\")");
  t = testutil::Runtavri({}, Opt());
  EXPECT_EQ(t.Status, 17);
  r = Run({"--no-caret", "rules"});
  EXPECT_EQ(r.Out,
            "rules:1:1: warning: rule can never apply: the rule at 1:15, tried before it, has "
            "an empty left side\n"
            "rules:1:15: error: the first rule to be tried has an empty left side and does "
            "not terminate: it applies in every step, and the run never ends\n");
  EXPECT_EQ(r.Status, 2);
  t = testutil::Runtavri({"-ns", "-o", "out"}, Opt());
  EXPECT_EQ(t.Status, 0);
  for (const char* ns : {"-ns", "--noSort"}) {
    r = Run({ns, "rules"});
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Status, 0);
  }
}

TEST_F(Lintrun, Jsonlines) {
  // The quote and the tab must be escaped in the JSON string, or the line would not parse. The
  // first fault is a code above 255: 300 - 256 = 44. No source line or caret follows a JSON line,
  // although --no-caret is not given.
  const std::string name = "a\"b\tc";
  Writefile(F(name), "(#300=>\"b\")\n(x");
  Runresult r = Run({"--json", name});
  EXPECT_EQ(r.Out,
            "{\"file\":\"a\\\"b\\tc\",\"line\":1,\"column\":2,\"severity\":\"warning\","
            "\"message\":\"character code above 255: it is taken modulo 256, as 44\"}\n"
            "{\"file\":\"a\\\"b\\tc\",\"line\":2,\"column\":2,\"severity\":\"error\","
            "\"message\":\"expected `$`, a priority (`p` and digits, lower case) or the left "
            "side (`\\\"` or `#`)\"}\n");
  EXPECT_EQ(r.Status, 2);
}

// The file's name comes back from the JSON byte for byte, whatever its
// bytes are.
TEST_F(Lintrun, JsonNamesGiveBackEveryByte) {
  const std::string name = "r\xce\xb1\xff\x01\\";
  Writefile(F(name), "(\"a\" => \"b\")(\"a\" => \"c\")");
  Runresult r = Run({"--json", name});
  EXPECT_EQ(r.Status, 1);
  std::string got;
  ASSERT_TRUE(jsoncheck::Stringfield(r.Out, "file", got)) << r.Out;
  EXPECT_EQ(got, name);
  EXPECT_EQ(r.Out.rfind("{\"file\":\"r\\u00ce\\u00b1\\u00ff\\u0001\\\\\",", 0), 0u) << r.Out;
}

// Source lines show valid UTF-8 as text with --utf8 and by default in a
// UTF-8 locale, every other byte outside printable ASCII as #N.
TEST_F(Lintrun, Utf8SourceLines) {
  // The column counts bytes of the file: the first rule has 13, so the second starts at 14 in both
  // renderings. The caret counts what is shown instead. As text the first rule is 15 characters
  // wide, as the two-byte letter takes one and `#255` four; as codes that letter becomes the 8
  // characters of `#206#177`, which gives 22.
  Writefile(F("rules"), "(\"\xce\xb1\" => \"\xff\")(\"\xce\xb1\" => \"b\")\n");
  const std::string head =
      "rules:1:14: warning: rule can never apply: the rule at 1:1, tried before it, has the "
      "same left side\n";
  const std::string astext = head + "(\"\xce\xb1\" => \"#255\")(\"\xce\xb1\" => \"b\")\n" +
                             std::string(15, ' ') + "^\n";
  const std::string ascodes = head + "(\"#206#177\" => \"#255\")(\"#206#177\" => \"b\")\n" +
                              std::string(22, ' ') + "^\n";
  Runoptions utf8locale = Opt();
  utf8locale.Locale = "C.UTF-8";
  EXPECT_EQ(Run({"--utf8", "rules"}).Out, astext);
  EXPECT_EQ(Run({"rules"}).Out, ascodes);
  EXPECT_EQ(Run({"--no-utf8", "rules"}).Out, ascodes);
  // The locale only sets the default: a UTF-8 locale acts like --utf8, and --no-utf8 on the next
  // line overrides it.
  EXPECT_EQ(Runlint({"rules"}, utf8locale).Out, astext);
  EXPECT_EQ(Runlint({"--no-utf8", "rules"}, utf8locale).Out, ascodes);
}

// A byte order mark at the start of a file is said to be one, with its
// bytes shown where the caret points; a quotation mark other than the
// straight double quote is named.
TEST_F(Lintrun, ByteOrderMarkAndCurlyQuotes) {
  const std::string expected =
      "expected `$`, a priority (`p` and digits, lower case) or the "
      "left side (`\"` or `#`)";
  // The curly quotes have three bytes and the angle quote two, yet the fault is placed at the
  // first byte and the whole character is named. The byte order mark is shown as codes even under
  // --utf8, since as text it would be invisible above the caret.
  struct Case {
    std::string Text;
    std::string Out;
  } cases[] = {
      {"\xef\xbb\xbf(\"a\" => \"b\")\n",
       "rules:1:1: error: the file begins with a UTF-8 byte order mark (the bytes #239 #187 "
       "#191, shown by most editors as nothing): tavri reads it as part of the text, not as a "
       "mark; save the file without it\n#239#187#191(\"a\" => \"b\")\n^\n"},
      {"(\xe2\x80\x9c"
       "a\xe2\x80\x9d => \"b\")\n",
       "rules:1:2: error: " + expected +
           " (found the left double quotation mark U+201C; the "
           "rule format quotes with `\"`)\n(\xe2\x80\x9c"
           "a\xe2\x80\x9d => \"b\")\n ^\n"},
      {"(\"a\" => \xe2\x80\x9d"
       "b\xe2\x80\x9d)",
       "rules:1:9: error: expected the right side (`\"` or `#`; an empty side is `\"\"`); only "
       "blanks may stand after `=>` (found the right double quotation mark "
       "U+201D; the rule format quotes with `\"`)\n(\"a\" => \xe2\x80\x9d"
       "b\xe2\x80\x9d)\n"
       "        ^\n"},
      {"(\xe2\x80\x98"
       "a\xe2\x80\x99 => \"b\")",
       "rules:1:2: error: " + expected +
           " (found the left single quotation mark U+2018; the "
           "rule format quotes with `\"`)\n(\xe2\x80\x98"
           "a\xe2\x80\x99 => \"b\")\n ^\n"},
      {"(\xc2\xab"
       "a\xc2\xbb => \"b\")",
       "rules:1:2: error: " + expected +
           " (found the left-pointing double angle quotation "
           "mark U+00AB; the rule format quotes with `\"`)\n(\xc2\xab"
           "a\xc2\xbb => \"b\")\n ^\n"},
      {"('a' => \"b\")", "rules:1:2: error: " + expected +
                             " (found a single quote `'`; the rule format quotes "
                             "with `\"`)\n('a' => \"b\")\n ^\n"},
  };
  for (const Case& c : cases) {
    Writefile(F("rules"), c.Text);
    Runresult r = Run({"--utf8", "rules"});
    EXPECT_EQ(r.Out, c.Out) << testutil::Escape(c.Text);
    EXPECT_EQ(r.Status, 2);
  }
  // tavri itself reads the mark as bytes, as before.
  Writefile(F("rules"), cases[0].Text);
  Writefile(F("input"), "a");
  Runresult t = testutil::Runtavri({"-o", "out"}, Opt());
  EXPECT_EQ(t.Status, 16);
  EXPECT_EQ(t.Err.rfind("error parsing rules at offset 1", 0), 0u) << t.Err;
}

// A cases file gets what a rule file gets: the byte order mark and the
// quotation marks named, a string that runs on past its quote, and a
// warning for a name given to two cases. tavri-test says the same of it.
TEST_F(Lintrun, CasesFilesAsRuleFiles) {
  // The position of the fault decides the hint about an unterminated string. In `("a b"c"` the c
  // directly follows a closing quote, so the string opened at 1:2 is named; in `("a" x` a blank
  // stands between, and the plain message is given. In the last case the second entry has no name
  // and goes by its number, so a later name "2" clashes with it.
  const std::string head = "expected `name`, `steps`, `\"` or `#`";
  struct Case {
    std::string Text;
    std::string Out;
    int Status;
  } cases[] = {
      {"\xef\xbb\xbf(\"a\" => \"b\")\n",
       "cases:1:1: error: the file begins with a UTF-8 byte order mark (the bytes #239 #187 "
       "#191, shown by most editors as nothing): tavri-test reads it as part of the text, not as "
       "a mark; save the file without it\n",
       2},
      {"(\xe2\x80\x9c"
       "a\xe2\x80\x9d => \"b\")\n",
       "cases:1:2: error: " + head +
           " (found the left double quotation mark U+201C; a cases file quotes with `\"`)\n",
       2},
      {"(\"a\" => \xe2\x80\x9d"
       "b\")",
       "cases:1:9: error: expected `\"`, `#`, `limit` or `never` after `=>` (found the right "
       "double quotation mark U+201D; a cases file quotes with `\"`)\n",
       2},
      {"(name 'x' \"a\" => \"b\")",
       "cases:1:7: error: expected `\"` (the name) after `name` (found a single quote `'`; a cases "
       "file quotes with `\"`)\n",
       2},
      {"(\"a\" => \"b)\n(\"c\" => \"d\")\n",
       "cases:2:3: error: expected `\"`, `#` or `)` after the string opened at 1:9 (unterminated "
       "string? strings have no escapes; a double quote is written `#34`)\n",
       2},
      {"(\"a b\"c\" => \"d\")",
       "cases:1:7: error: expected `\"`, `#` or `=>` after the string opened at 1:2 "
       "(unterminated string? strings have no escapes; a double quote is written `#34`)\n",
       2},
      // A blank before the fault: no string ran on.
      {"(\"a\" x => \"b\")", "cases:1:6: error: expected `\"`, `#` or `=>`\n", 2},
      {"(name \"x\" \"a\" => \"b\")\n(\"c\" => \"d\")\n  (name \"x\" \"e\" => never)\n"
       "(name \"2\" \"f\" => limit)",
       "cases:3:3: warning: case name `x` given again: the case at 1:1 has it too, and the report "
       "tells the two apart by their lines only\n"
       "cases:4:1: warning: case name `2` given again: the case at 2:1 has it too, and the report "
       "tells the two apart by their lines only\n",
       1},
  };
  for (const Case& c : cases) {
    Writefile(F("cases"), c.Text);
    Runresult r = Run({"--no-caret", "--cases", "cases"});
    EXPECT_EQ(r.Out, c.Out) << testutil::Escape(c.Text);
    EXPECT_EQ(r.Status, c.Status) << testutil::Escape(c.Text);
    // Duplicate names are mere warnings, so the comparison with tavri-test is made only for texts
    // with an error. The rule file written next is valid, which leaves the cases file as the one
    // source of the error text. tavri-test puts on standard error exactly what the lint puts on
    // standard output.
    if (c.Status != 2) continue;
    Writefile(F("rules"), "(\"a\" => \"b\")");
    Runoptions o = Opt();
    o.Argv0 = "tavri-test";
    Runresult t = testutil::Runtavritest({"-c", "cases", "rules"}, o);
    EXPECT_EQ(t.Err, c.Out) << testutil::Escape(c.Text);
    EXPECT_EQ(t.Status, 2);
  }
}

TEST_F(Lintrun, Screens) {
  for (const char* h : {"-h", "--help"}) {
    Runresult r = Run({h, "-x", "missing"});  // nothing after a screen is looked at
    EXPECT_EQ(r.Out, lint::Linthelpscreen);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Status, 0);
  }
  for (const char* a : {"-a", "--about"}) {
    Runresult r = Run({a});
    EXPECT_EQ(r.Out, lint::Lintaboutscreen);
    EXPECT_EQ(r.Status, 0);
  }
  // The check above compares with the constant itself and would follow any change to it. This
  // literal start is what fixes the wording.
  EXPECT_EQ(std::string(lint::Linthelpscreen).rfind("tavri-lint [ options ] [ file ... ]", 0), 0u);
}

TEST_F(Lintrun, Arguments) {
  // Names must match exactly, with case: --noSort and -ns are options, --nosort and -NS are not.
  // One unknown option ends the run before a file is opened, so "missing" is not reported.
  for (const char* bad : {"-x", "-r", "--nosort", "-NS", "--json=1"}) {
    Runresult r = Run({bad, "missing"});
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err,
              std::string("tavri-lint: unknown option `") + bad + "' (-h lists the options)\n");
    EXPECT_EQ(r.Status, 2);
  }
  // After "--" every argument is a file.
  Writefile(F("-x"), "(\"a\"=>\"b\"");
  Runresult r = Run({"--no-caret", "--", "-x"});
  EXPECT_EQ(r.Out,
            "-x:1:1: warning: rule not finished: the text ends before its `)`, and the rule is "
            "left out\n");
  EXPECT_EQ(r.Status, 1);
}

TEST_F(Lintrun, ClosedStandardOutput) {
  Writefile(F("warn"), "(\"a\"=>\"b\")(\"a\"=>\"c\")");
  Writefile(F("clean"), "(\"a\"=>\"b\")");
  Runoptions o = Opt();
  o.Stdout = testutil::Stdoutkind::Closed;
  Runresult r = Runlint({"warn", "clean"}, o);
  const std::string head =
      "tavri-lint: error when writing to Output (Bad file descriptor) (error #466 at ";
  // This prefix check also carries the next one: for an empty text, find and size() - 1 both give
  // npos and would compare equal.
  EXPECT_EQ(r.Err.compare(0, head.size(), head), 0) << r.Err;
  EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1);  // one report, then the run ends
  EXPECT_EQ(r.Status, 2);
  // A closed output matters only once something is written, so a clean file still ends with 0,
  // while the help screen fails like a diagnostic.
  r = Runlint({"clean"}, o);  // nothing to write
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Status, 0);
  r = Runlint({"-h"}, o);
  EXPECT_EQ(r.Err.compare(0, head.size(), head), 0) << r.Err;
  EXPECT_EQ(r.Status, 2);
}

// A large file: every planted fault at its place, nothing else.
TEST_F(Lintrun, LargeFile) {
  std::string text = "-- generated\n";
  for (int i = 0; i < 20000; ++i) {
    text += "(\"k" + std::to_string(i) + "z\" => \"v\")";
    if (i == 7000) text += " (\"k7000z\" => \"w\")";     // same left side
    if (i == 12000) text += " (\"xk12000zx\" => \"\")";  // holds an earlier one
    if (i == 15000) text += " (p4294967296 \"q\" => \"\")";
    text += "\n";
  }
  Writefile(F("big"), text);
  // The file's order is kept with -ns. The priority 4294967296 is 2^32 and becomes 0, so the rules
  // after it would count up from 1 again and clash with earlier ones if priorities were in use.
  Runresult r = Run({"--no-caret", "-ns", "big"});
  EXPECT_EQ(r.Out,
            "big:7002:19: warning: rule can never apply: the rule at 7002:1, tried before it, "
            "has the same left side\n"
            "big:12002:20: warning: rule can never apply: the left side of the rule at 12002:1, "
            "tried before it, occurs in its left side\n"
            "big:15002:21: warning: priority does not fit in 32 bits: it is taken modulo 2^32, "
            "as 0\n");
  EXPECT_EQ(r.Status, 1);
}

}  // namespace
