// Runs of the built tavri-test: the report lines and the exit status for
// tables that pass and fail, runs that loop, grow or reach the step limit,
// rule files and cases files that cannot be used, the folder form, the
// JSON Lines and JUnit reports, and the README's session.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testrunfixture.h"
#include "testutil.h"

namespace {

using testutil::Readfile;
using testutil::Runoptions;
using testutil::Runresult;
using testutil::Writefile;

// The rules are tried from the top, and the first one that matches is applied at its leftmost
// place. A bar that moves left over a 0 becomes two, so passing a digit doubles the count; each 1
// becomes a 0 and a bar; the zeros are erased only when neither other rule matches. So "10" goes
// 0|0, 00||, 0||, || in 4 steps. The step counts and words in the tests below depend on this
// order.
const std::string Binarytounary = "(\"|0\" => \"0||\")\n(\"1\" => \"0|\")\n(\"0\" => \"\")\n";

using Testrun = testutil::Testrunfixture;

// The word 1101 takes 17 steps: 3 turn a 1 into 0|, 10 move a bar over a 0, and 4 erase the zeros,
// which leaves 13 bars. The word 0 takes a single erasing step, which also fixes the singular "1
// step" in the report.
TEST_F(Testrun, PassingTable) {
  Writefile(F("rules"), Binarytounary);
  Writefile(F("cases"), "(\"1101\" => \"|||||||||||||\")\n(name \"zero\" \"0\" => \"\")\n");
  Runresult r = Run({"-c", "cases", "rules"});
  EXPECT_EQ(r.Out, "rules: 2 passed, 0 failed\n2 passed, 0 failed\n");
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Status, 0);
  // With -v the passed cases get lines too; without it they are only counted. An unnamed case is
  // known by its number, a named one by its name.
  r = Run({"-v", "-c", "cases", "rules"});
  EXPECT_EQ(r.Out,
            "cases:1: case 1: passed (17 steps)\n"
            "cases:2: case zero: passed (1 step)\n"
            "rules: 2 passed, 0 failed\n2 passed, 0 failed\n");
  EXPECT_EQ(r.Status, 0);
}

// One case passes and four fail, each in its own way: a wrong word, a word no rule matches, an end
// where none was expected, and an end where the step limit was expected.
TEST_F(Testrun, FailingTable) {
  Writefile(F("rules"), Binarytounary);
  Writefile(F("cases"),
            "(\"1\" => \"|\")\n"
            "-- a wrong table entry\n"
            "(name \"five\" \"101\" => \"||||\")\n"
            "(#1 => \"a\" #7 \"b\")\n"
            "(\"1\" => never)\n"
            "(\"0\" => limit)\n");
  Runresult r = Run({"-c", "cases", "rules"});
  // The brackets mark the first difference, with positions counted from 0. Where one word is the
  // beginning of the other, the shorter one gets empty brackets at its end: four bars against five
  // differ at position 4, shown as ||||[] and ||||[|].
  EXPECT_EQ(
      r.Out,
      "cases:3: case five: expected ||||[], got ||||[|] after 8 steps (first difference at "
      "position 4)\n"
      "cases:4: case 3: expected [a]#7b, got [#1] after 0 steps (first difference at position "
      "0)\n"
      "cases:5: case 4: expected no end, got | after 2 steps\n"
      "cases:6: case 5: expected the step limit, got the empty word after 1 step\n"
      "rules: 1 passed, 4 failed\n1 passed, 4 failed\n");
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Status, 1);
}

// A long word is shown as a window around the first difference.
TEST_F(Testrun, LongWordsAsWindows) {
  // The only x stands at position 100, so one step turns it into y and the expected z differs from
  // it exactly there.
  Writefile(F("rules"), "(\"x\" => \"y\")");
  Writefile(F("cases"), "(\"" + std::string(100, 'a') + "x" + std::string(100, 'a') + "\" => \"" +
                            std::string(100, 'a') + "z" + std::string(100, 'a') + "\")");
  Runresult r = Run({"-c", "cases", "rules"});
  // The window is 32 characters wide: 16 before the difference, the marked one, and 15 after it.
  // The dots on both sides tell that the word goes on. A change to the window's width has to be
  // followed here.
  const std::string before(16, 'a'), after(15, 'a');
  EXPECT_EQ(r.Out, "cases:1: case 1: expected ..." + before + "[z]" + after + "..., got ..." +
                       before + "[y]" + after +
                       "... after 1 step (first difference at position 100)\n"
                       "rules: 0 passed, 1 failed\n0 passed, 1 failed\n");
  EXPECT_EQ(r.Status, 1);
}

// Runs that do not end: a loop (both steps named, and the rules that make
// it up, by their places, with the word that comes again), a word that
// grows past the length limit, the step limit (the case's own and -l),
// each with the word reached and its length; and the run of the rule set
// that can never end, stopped by the step limit.
TEST_F(Testrun, RunsThatDoNotEnd) {
  // Here ab becomes bb and then ab again, so step 2 repeats step 0. The second rule starts at
  // column 14 of the same line, hence the places 1:1 and 1:14.
  Writefile(F("loop"), "(\"a\" => \"b\") (\"b\" => \"a\")");
  // The empty left side matches at the front of any word, so once the b is gone each step puts one
  // more x there and no run ends.
  Writefile(F("grow"), "(\"b\" => \"c\") (\"\" => \"x\")");
  // The same four cases give different results for the two rule files. The expected bb is a word
  // that the loop does pass through at step 1, but a run must end at the word to pass. The last
  // case expects the step limit, which a loop does not satisfy: it is found at step 2, before the
  // 5 steps are used up.
  Writefile(F("cases"),
            "(\"ab\" => \"bb\")\n"
            "(\"ab\" => never)\n"
            "(steps 5 \"abcdef\" => \"acdef\")\n"
            "(steps 5 \"abcdef\" => limit)\n");
  // For ab under "grow", step 1 gives ac and every later step adds one x, so the word has 51
  // characters after step 50, the first length over the limit of 50. The case that expects no end
  // passes on that stop as well. abcdef keeps its 6 characters in step 1 and gains 4 by step 5,
  // which makes 10.
  Runresult r = Run({"--max-length", "50", "-c", "cases", "loop", "grow"});
  EXPECT_EQ(
      r.Out,
      "cases:1: case 1: expected bb, stopped after 2 steps: the word after step 2 is the "
      "word after step 0, the run never ends: the rules at 1:1 and 1:14 turn ab into "
      "itself\n"
      "cases:3: case 3: expected acdef, stopped after 2 steps: the word after step 2 is the "
      "word after step 0, the run never ends: the rules at 1:1 and 1:14 turn abcdef into "
      "itself\n"
      "cases:4: case 4: expected the step limit, stopped after 2 steps: the word after step 2 "
      "is the word after step 0, the run never ends: the rules at 1:1 and 1:14 turn abcdef "
      "into itself\n"
      "loop: 1 passed, 3 failed\n"
      "cases:1: case 1: expected [b]b, stopped after 50 steps: the length limit, the word "
      "has 51 characters: [x]xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (first difference at "
      "position 0)\n"
      "cases:3: case 3: expected [a]cdef, stopped after 5 steps: the step limit, the word "
      "has 10 characters: [x]xxxaccdef (first difference at position 0)\n"
      "grow: 2 passed, 2 failed\n"
      "3 passed, 5 failed\n");
  EXPECT_EQ(r.Status, 1);
  // -l applies where a case has no limit of its own.
  r = Run({"-l", "7", "-c", "cases", "grow"});
  EXPECT_NE(r.Out.find("cases:1: case 1: expected [b]b, stopped after 7 steps: the step limit, "
                       "the word has 8 characters: [x]xxxxxac (first difference at position 0)\n"),
            std::string::npos)
      << r.Out;
  // The run that can never end passes as a case that is expected not to.
  Writefile(F("never"), "(\"abcdef\" => never)");
  r = Run({"-v", "-l", "2000", "-c", "never", "grow"});
  EXPECT_EQ(r.Out,
            "never:1: case 1: passed (stopped after 2000 steps: the step limit)\n"
            "grow: 1 passed, 0 failed\n1 passed, 0 failed\n");
  EXPECT_EQ(r.Status, 0);
}

// Each case runs once, under the loop guard from its first step: a long run
// that ends, and one whose loop begins after 100,000 steps, named exactly.
TEST_F(Testrun, LongRuns) {
#ifdef TAVRI_SANITIZE
  GTEST_SKIP() << "the step checks make long runs of long words too slow";
#endif
  // The first rule erases every a before the other two get a turn. In the second case that takes
  // 100,000 steps and leaves b, which goes to c and back to b, so step 102 past the hundred
  // thousand would be too late: the repeat is there at step 100002. The expected c appears at step
  // 100001, but the run does not end on it.
  Writefile(F("rules"), "(\"a\" => \"\") (\"b\" => \"c\") (\"c\" => \"b\")");
  Writefile(F("cases"), "(\"" + std::string(70000, 'a') + "\" => \"\")\n(\"" +
                            std::string(100000, 'a') + "b\" => \"c\")\n");
  Runresult r = Run({"-v", "-c", "cases", "rules"});
  EXPECT_EQ(r.Out,
            "cases:1: case 1: passed (70000 steps)\n"
            "cases:2: case 2: expected c, stopped after 100002 steps: the word after step 100002 "
            "is the word after step 100000, the run never ends: the rules at 1:13 and 1:26 turn b "
            "into itself\n"
            "rules: 1 passed, 1 failed\n1 passed, 1 failed\n");
  EXPECT_EQ(r.Status, 1);
}

// A rule file that does not parse, one that the checks of tavri refuse and
// one that cannot be read stand among good ones: each is reported, the
// others are checked, and the status is 1, the submissions' fault.
TEST_F(Testrun, UnusableRuleFileAmongGoodOnes) {
  Writefile(F("good"), Binarytounary);
  // The stray x stands at column 13, which is the place the error must name.
  Writefile(F("bad"), "(\"a\" => \"b\" x)");
  Writefile(F("clash"), "(p1 \"a\" => \"b\")\n(p1 \"c\" => \"d\")");
  Writefile(F("cases"), "(\"10\" => \"||\")\n");
  // The file "good" is given twice, first and last, so the test sees that checking goes on after
  // the unusable files. Each of those counts the one case as failed, which gives 2 passed and 3
  // failed in all.
  Runresult r = Run({"-c", "cases", "good", "bad", "clash", "missing", "good"});
  const std::string goodlines = "good: 1 passed, 0 failed\n";
  EXPECT_EQ(
      r.Out.rfind(
          goodlines + "bad:1:13: error: expected `\"`, `#` or `)`\nbad: 0 passed, 1 failed\n", 0),
      0u)
      << r.Out;
  EXPECT_NE(r.Out.find("clash:2:1: error: more than one rule owns priority 1"), std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("clash: 0 passed, 1 failed\n"), std::string::npos);
  // The text is matched only up to the location after "at", which is left unchecked. The message
  // is expected in the report on standard output, and Err must stay empty.
  EXPECT_NE(r.Out.find("tavri-test: cannot open file `missing' for reading (No such file or "
                       "directory) (error #442 at "),
            std::string::npos)
      << r.Out;
  EXPECT_NE(
      r.Out.find("missing: 0 passed, 1 failed\ngood: 1 passed, 0 failed\n2 passed, 3 failed\n"),
      std::string::npos)
      << r.Out;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Status, 1);
  // -nc leaves out tavri's checks, as in tavri.
  Writefile(F("cases"), "(\"ac\" => \"bd\")\n");
  r = Run({"-nc", "-c", "cases", "clash"});
  EXPECT_EQ(r.Out, "clash: 1 passed, 0 failed\n1 passed, 0 failed\n");
}

// A child that ends in the middle of a case (here out of memory under a
// small address space) costs that case only: the next one runs in a new
// child.
TEST_F(Testrun, CrashCostsOneCase) {
#ifdef TAVRI_SANITIZE
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  // The $ ends the run once its rule is applied, which is why aa stops at ba and does not go on to
  // bb. The q rule keeps its q and adds 1000 characters a step, so that run uses up the memory
  // quickly.
  Writefile(F("rules"), "($ \"a\" => \"b\")\n(\"q\" => \"q" + std::string(1000, 'x') + "\")");
  Writefile(F("cases"), "(\"a\" => \"b\")\n(\"q\" => never)\n(\"aa\" => \"ba\")\n");
  // ulimit -v counts in units of 1024 bytes, so the limit is about 205 million bytes. The step and
  // length limits are set far above what fits in that, so that memory runs out first. exec -a
  // gives the program the name tavri-test, with which the expected message begins.
  Writefile(F("run.sh"),
            "ulimit -v 200000\n"
            "exec -a tavri-test \"$1\" -l 100000000 --max-length 100000000000 -c cases rules\n");
  Runoptions o = Opt();
  o.Argv0 = "bash";
  Runresult r = testutil::Runprogram(BASH_PROGRAM, {F("run.sh"), TAVRI_TEST_BINARY}, o);
  // Only the start of the message is fixed, as the amount asked for may vary. Running out of
  // memory does not count as a run without end: the case expected "never" and still fails. The
  // cases before and after it pass, which gives 2 passed and 1 failed.
  EXPECT_EQ(r.Out.rfind("cases:2: case 2: expected no end, the run failed: tavri-test: out of heap "
                        "when allocating ",
                        0),
            0u)
      << r.Out;
  EXPECT_NE(r.Out.find("\nrules: 2 passed, 1 failed\n2 passed, 1 failed\n"), std::string::npos)
      << r.Out;
  EXPECT_EQ(r.Status, 1);
}

// A cases file that cannot be used stops everything: nothing goes to standard output, the error
// goes to standard error, and the status is 2. An unusable rule file, in contrast, is reported
// among the results with status 1.
TEST_F(Testrun, CasesFileErrors) {
  Writefile(F("rules"), Binarytounary);
  Writefile(F("cases"), "(\"1\" => \"|\")\n(\"10\" -> \"||\")\n");
  Runresult r = Run({"-c", "cases", "rules"});
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "cases:2:7: error: expected `\"`, `#` or `=>`\n");
  EXPECT_EQ(r.Status, 2);
  // tavri-lint checks cases files with --cases.
  Runresult l = testutil::Runlint({"--cases", "cases"}, Opt());
  EXPECT_EQ(l.Out, "cases:2:7: error: expected `\"`, `#` or `=>`\n(\"10\" -> \"||\")\n      ^\n");
  EXPECT_EQ(l.Status, 2);
  Writefile(F("good"), "(\"1\" => \"|\") -- fine\n");
  l = testutil::Runlint({"--cases", "good"}, Opt());
  EXPECT_EQ(l.Out, "");
  EXPECT_EQ(l.Status, 0);
  r = Run({"-c", "missing", "rules"});
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err.rfind("tavri-test: cannot open file `missing' for reading", 0), 0u) << r.Err;
  EXPECT_EQ(r.Status, 2);
}

// Each wrong command line must give exactly one message on standard error, no report, and status
// 2. The files written here are good, so the arguments alone can cause the refusal.
TEST_F(Testrun, Arguments) {
  Writefile(F("rules"), Binarytounary);
  Writefile(F("cases"), "(\"1\" => \"|\")");
  // Err is the whole of standard error, compared exactly. The values tried include
  // 18446744073709551616, which is 2 to the power 64 and one more than a 64-bit unsigned number
  // holds: it must be refused, not wrapped round to 0. For -j, an empty value is not a number at
  // all, while 0 is a number that is too small, so the two get different messages.
  struct Argcase {
    std::vector<std::string> Args;
    std::string Err;
  } table[] = {
      {{"-l", "-1", "-c", "cases", "rules"},
       "tavri-test: -l needs a whole number of 0 or more, not `-1'\n"},
      {{"--max-length", "ten", "-c", "cases", "rules"},
       "tavri-test: --max-length needs a whole number of 0 or more, not `ten'\n"},
      {{"-j", "", "-c", "cases", "rules"},
       "tavri-test: -j needs a whole number of 0 or more, not `'\n"},
      {{"-j", "0", "-c", "cases", "rules"}, "tavri-test: -j needs at least 1\n"},
      {{"-l", "18446744073709551616", "-c", "cases", "rules"},
       "tavri-test: -l needs a whole number of 0 or more, not `18446744073709551616'\n"},
      {{"-bs", "0x10", "-c", "cases", "rules"},
       "tavri-test: -bs needs a size (decimal, $hex or base#digits), not `0x10'\n"},
      {{"-c", "cases", "rules", "-l"},
       "tavri-test: option `-l' needs a value (-h lists the options)\n"},
      {{"-x"}, "tavri-test: unknown option `-x' (-h lists the options)\n"},
      {{"-c", "cases"},
       "tavri-test: nothing to check: give rule files with -c, or folders (-h lists the "
       "options)\n"},
  };
  for (const Argcase& a : table) {
    Runresult r = Run(a.Args);
    EXPECT_EQ(r.Out, "") << a.Args[1];
    EXPECT_EQ(r.Err, a.Err);
    EXPECT_EQ(r.Status, 2) << a.Args[1];
  }
  Runresult r = Run({"-h"});
  EXPECT_EQ(r.Out.rfind("tavri-test [ options ] -c file rules ...", 0), 0u);
  EXPECT_EQ(r.Status, 0);
  r = Run({"--about"});
  EXPECT_EQ(r.Out.rfind("tavri-test ", 0), 0u);
  EXPECT_EQ(r.Status, 0);
  // -bs in tavri's forms, -ns, -j and "--" are taken.
  r = Run({"-bs", "$10", "-ns", "-j", "3", "-c", "cases", "--", "rules"});
  EXPECT_EQ(r.Out, "rules: 1 passed, 0 failed\n1 passed, 0 failed\n");
  EXPECT_EQ(r.Status, 0);
}

// Every example folder passes, its cases file included where it has one;
// a folder's failure names its input file.
TEST_F(Testrun, FolderForm) {
  std::vector<std::string> dirs;
  for (const auto& e : std::filesystem::directory_iterator(TAVRI_EXAMPLES)) {
    // The slash at the end tests that a folder may be given that way: the report must still show a
    // single slash before "rules". The folder "ex" below is given without one.
    if (e.is_directory()) dirs.push_back(e.path().string() + "/");
  }
  // With too few folders found, the run below would prove little, so the test stops here.
  ASSERT_GE(dirs.size(), 2u);
  Runresult r = Run(dirs);
  EXPECT_EQ(r.Status, 0) << r.Out;
  EXPECT_NE(r.Out.find("examples/binary-to-unary/rules: 9 passed, 0 failed\n"), std::string::npos)
      << r.Out;
  EXPECT_EQ(r.Err, "");
  std::filesystem::create_directories(F("ex"));
  // The input 11 gives three bars in 5 steps, and the expected file holds only two, so the case
  // must fail at position 2. With no cases file in the folder, this one case, named "input", is
  // the whole count.
  Writefile(F("ex/rules"), Binarytounary);
  Writefile(F("ex/input"), "11");
  Writefile(F("ex/expected"), "||");
  r = Run({"ex"});
  EXPECT_EQ(r.Out,
            "ex/input:1: case input: expected ||[], got ||[|] after 5 steps (first difference at "
            "position 2)\n"
            "ex/rules: 0 passed, 1 failed\n0 passed, 1 failed\n");
  EXPECT_EQ(r.Status, 1);
}

// -j runs rule files at once; the report is the same, in the same order.
TEST_F(Testrun, ParallelSameReport) {
  Writefile(F("good"), Binarytounary);
  // Neither case word holds a bar, so this rule is never applied: both runs end after 0 steps with
  // their input unchanged and fail for the wrong word, not for a loop.
  Writefile(F("loop"), "(\"|\" => \"|\")");
  Writefile(F("bad"), "(");
  Writefile(F("cases"), "(\"1\" => \"|\") (\"101\" => \"|||||\")");
  // The files repeat and mix passing, failing and unreadable rules, so results put in the wrong
  // order would change the text of the report.
  const std::vector<std::string> files = {"good", "loop", "bad", "good", "loop", "good"};
  std::vector<std::string> args = {"-c", "cases"};
  args.insert(args.end(), files.begin(), files.end());
  // The option goes in front so that the number of jobs is always args[1], which is changed below
  // for the second run.
  args.insert(args.begin(), {"-j", "1"});
  Runresult one = Run(args);
  args[1] = "4";
  Runresult four = Run(args);
  EXPECT_EQ(one.Out, four.Out);
  EXPECT_EQ(four.Status, one.Status);
  // Two empty or broken reports would also be equal, so this checks that the report holds real
  // results.
  EXPECT_NE(one.Out.find("loop: 0 passed, 2 failed\n"), std::string::npos) << one.Out;
}

// The script tells the records apart by their keys: one with "name" is a case, one with "rules"
// but no "name" is a rule file, and the last line holds the totals. A single line that is not
// valid JSON ends it with an exception, which shows up in Err.
const char Jsoncheck[] =
    "import json, sys\n"
    "lines = open(sys.argv[1]).read().splitlines()\n"
    "objs = [json.loads(l) for l in lines]\n"
    "cases = [o for o in objs if 'name' in o]\n"
    "files = [o for o in objs if 'rules' in o and 'name' not in o]\n"
    "print(len(lines), len(cases), len(files), objs[-1]['passed'], objs[-1]['failed'])\n"
    "print(' '.join(str(c['passed']).lower() + ':' + c['end'] for c in cases))\n"
    "print(ascii(cases[2]['expected']), ascii(files[1]['error']))\n";

TEST_F(Testrun, JsonLinesAllParse) {
  const char* py = PYTHON3_PROGRAM;
  if (py[0] == '\0') GTEST_SKIP() << "python3 is not installed";
  Writefile(F("rules"), Binarytounary);
  Writefile(F("bad"), "(\"a\" x)");
  Writefile(F("cases"),
            "(name \"a\\b\" \"1\" => \"|\")\n(\"11\" => \"|\")\n(\"0\" => #0 \"\\\" #200)\n"
            "(\"1\" => never)");
  Runresult r = Run({"--json", "-c", "cases", "rules", "bad"});
  EXPECT_EQ(r.Status, 1);
  Writefile(F("out.json"), r.Out);
  Runresult p = Python(Jsoncheck, F("out.json"));
  EXPECT_EQ(p.Err, "");
  // Two rule files with four cases each give 8 case records, 2 file records and 1 for the totals,
  // 11 lines in all. The cases of the file that does not parse are still listed, as "not run", and
  // count as failed: 3 and 4 make the 7.
  EXPECT_EQ(p.Out,
            "11 8 2 1 7\n"
            "true:ended false:ended false:ended false:ended "
            "false:not run false:not run false:not run false:not run\n"
            "'\\x00\\\\\\xc8' 'bad:1:6: error: expected `\"`, `#` or `=>`'\n");
}

// Each case's record holds its input word, its own step limit and the word
// the run left, whatever their bytes (a line feed, a tab, byte 2 and 200
// cross from the child as they are); a second child gives the same.
TEST_F(Testrun, JsonRecordsHoldTheWords) {
  // The second rule puts b in place of b, so its first step already repeats step 0. That gives the
  // loop records "steps" 1, "loopfrom" 0 and the one rule at 2:1.
  Writefile(F("rules"), "(\"a\" => #10 #9 #2 #200)\n(\"b\" => \"b\")\n");
  Writefile(F("cases"),
            "(name \"nl\" \"a\" => \"x\")\n(\"a\" => #10 #9 #2 #200)\n"
            "(steps 9 \"b\" => never)\n(#1 \"b\" => \"b\")\n");
  // The text also fixes which keys are left out: "steplimit" appears only for the case with its
  // own limit, "expected" only where a word is expected, and "difference" and "message" only for
  // failed cases. The order of the keys is part of the comparison.
  const std::string lines =
      "{\"rules\":\"rules\",\"file\":\"cases\",\"line\":1,\"name\":\"nl\",\"input\":\"a\","
      "\"passed\":false,\"expect\":\"word\",\"expected\":\"x\",\"end\":\"ended\",\"steps\":1,"
      "\"length\":4,\"word\":\"\\n\\t\\u0002\\u00c8\",\"difference\":0,\"message\":\"cases:1: "
      "case nl: expected [x], got [#10]#9#2#200 after 1 step (first difference at position 0)\"}\n"
      "{\"rules\":\"rules\",\"file\":\"cases\",\"line\":2,\"name\":\"2\",\"input\":\"a\","
      "\"passed\":true,\"expect\":\"word\",\"expected\":\"\\n\\t\\u0002\\u00c8\","
      "\"end\":\"ended\",\"steps\":1,\"length\":4,\"word\":\"\\n\\t\\u0002\\u00c8\"}\n"
      "{\"rules\":\"rules\",\"file\":\"cases\",\"line\":3,\"name\":\"3\",\"input\":\"b\","
      "\"steplimit\":9,\"passed\":true,\"expect\":\"never\",\"end\":\"loop\",\"steps\":1,"
      "\"loopfrom\":0,\"looprulecount\":1,\"looprules\":[\"2:1\"],\"length\":1,\"word\":\"b\"}\n"
      "{\"rules\":\"rules\",\"file\":\"cases\",\"line\":4,\"name\":\"4\",\"input\":\"\\u0001b\","
      "\"passed\":false,\"expect\":\"word\",\"expected\":\"b\",\"end\":\"loop\",\"steps\":1,"
      "\"loopfrom\":0,\"looprulecount\":1,\"looprules\":[\"2:1\"],\"length\":2,"
      "\"word\":\"\\u0001b\",\"difference\":0,\"message\":\"cases:4: case 4: expected b, stopped "
      "after 1 step: the word after step 1 is the word after step 0, the run never ends: the rule "
      "at 2:1 turns #1b into itself\"}\n"
      "{\"rules\":\"rules\",\"passed\":2,\"failed\":2}\n";
  Runresult r = Run({"--json", "-c", "cases", "rules"});
  EXPECT_EQ(r.Out, lines + "{\"passed\":2,\"failed\":2}\n");
  EXPECT_EQ(r.Status, 1);
  // Given twice, the same rule file must yield its block twice, unmixed, with only the totals
  // doubled.
  r = Run({"--json", "-j", "2", "-c", "cases", "rules", "rules"});
  EXPECT_EQ(r.Out, lines + lines + "{\"passed\":4,\"failed\":4}\n");
}

// The counts are read twice, from the attributes and from the elements found, so that the two can
// be compared. root[0][1][0] is the first child of the second case of the first suite, the failure
// of the case with the wrong word.
const char Junitcheck[] =
    "import sys, xml.etree.ElementTree as E\n"
    "root = E.parse(sys.argv[1]).getroot()\n"
    "print(root.tag, root.get('tests'), root.get('failures'), root.get('errors'))\n"
    "for s in root:\n"
    "  print(s.get('name'), s.get('tests'), s.get('failures'), s.get('errors'),\n"
    "        len(s.findall('testcase')), len(s.findall('testcase/failure')),\n"
    "        len(s.findall('testcase/error')))\n"
    "print(root[0][1].get('name'), root[0][1][0].get('message'))\n";

TEST_F(Testrun, JunitReadsWithRightCounts) {
  const char* py = PYTHON3_PROGRAM;
  if (py[0] == '\0') GTEST_SKIP() << "python3 is not installed";
  Writefile(F("rules"), Binarytounary);
  Writefile(F("bad"), "x");
  // The first name holds characters that XML reserves: unless < and & are escaped, the parser
  // refuses the whole report.
  Writefile(F("cases"),
            "(name \"<one> & 'two'\" \"1\" => \"|\")\n(\"11\" => \"|\")\n(\"0\" => \"\")");
  Runresult r = Run({"--junit", "report.xml", "-c", "cases", "rules", "bad"});
  EXPECT_EQ(r.Status, 1);
  Runresult p = Python(Junitcheck, F("report.xml"));
  EXPECT_EQ(p.Err, "");
  // A wrong word counts as a failure, but the cases of a rule file that does not parse count as
  // errors: 6 tests, 1 failure and 3 errors.
  EXPECT_EQ(p.Out,
            "testsuites 6 1 3\n"
            "rules 3 1 0 3 1 0\n"
            "bad 3 0 3 3 0 3\n"
            "cases:2 2 cases:2: case 2: expected |[], got |[|]| after 5 steps (first difference "
            "at position 1)\n");
}

// A report that cannot be written, the JUnit file's or the one on standard
// output, and a screen too, is reported as tavri reports a file it cannot
// write, and the run ends with status 2 however the cases went.
TEST_F(Testrun, ReportsThatCannotBeWritten) {
  Writefile(F("rules"), Binarytounary);
  Writefile(F("cases"), "(\"1\" => \"|\")");
  // The rows reach different points of failure: a file that cannot be opened, and /dev/full, which
  // opens but refuses what is written to it. The others have standard output closed, with and
  // without a JUnit file, and for the help screen.
  struct Failcase {
    std::vector<std::string> Args;
    bool Isclosed;     // standard output closed
    std::string Head;  // the report line up to its location
  } table[] = {
      {{"--junit", "nosuchdir/report.xml", "-c", "cases", "rules"},
       false,
       "tavri-test: cannot open file `nosuchdir/report.xml' for writing (No such file or "
       "directory) (error #443 at "},
      {{"--junit", "/dev/full", "-c", "cases", "rules"},
       false,
       "tavri-test: error when writing to file `/dev/full' (error #466 at "},
      {{"-c", "cases", "rules"},
       true,
       "tavri-test: error when writing to Output (Bad file descriptor) (error #466 at "},
      {{"--junit", "report.xml", "-c", "cases", "rules"},
       true,
       "tavri-test: error when writing to Output (Bad file descriptor) (error #466 at "},
      {{"-h"},
       true,
       "tavri-test: error when writing to Output (Bad file descriptor) (error #466 at "},
  };
  for (const Failcase& c : table) {
    Runoptions o = Opt();
    if (c.Isclosed) o.Stdout = testutil::Stdoutkind::Closed;
    Runresult r = testutil::Runtavritest(c.Args, o);
    EXPECT_EQ(r.Err.rfind(c.Head, 0), 0u) << r.Err;
    // The first line feed must be the last character. This needs the check of Head before it: with
    // an empty Err, both sides would be npos.
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;  // the one line
    EXPECT_EQ(r.Status, 2) << c.Args[0];
  }
  EXPECT_FALSE(testutil::Fileexists(F("report.xml")));  // the run ended before it
}

// The session of the README, exactly.
const char Readmecases[] =
    "-- Binary to unary: a binary number, and as many bars as its value.\n"
    "(name \"zero\" \"0\" => \"\")\n"
    "(name \"five\" \"101\" => \"|||||\")\n"
    "(name \"eleven\" \"1011\" => \"|||||||||||\")\n";
// These are the rules of Binarytounary again, written out since the README must contain them
// exactly.
const char Readmeada[] = "(\"|0\" => \"0||\")\n(\"1\" => \"0|\")\n(\"0\" => \"\")\n";
// The second rule moves a bar over a 0 without doubling it, so the result has one bar for each 1:
// two for 101 and three for 1011. Only the case "zero" comes out right.
const char Readmeben[] = "(\"1\" => \"0|\")\n(\"|0\" => \"0|\")\n(\"0\" => \"\")\n";
// The second and third rules undo each other. 101 reaches |0|00 at step 5, then ||000, then |0|00
// again at step 7.
const char Readmecy[] =
    "(\"1\" => \"0|\")\n(\"0|\" => \"|0\")\n(\"|0\" => \"0|\")\n(\"0\" => \"\")\n";
// No rule removes a 0, and each of the three makes the word one character longer. So after 1000
// steps the lengths are 1001, 1003 and 1004 for inputs of 1, 3 and 4 characters.
const char Readmedee[] = "(\"|0\" => \"0||\")\n(\"1\" => \"0|\")\n(\"0\" => \"0|\")\n";
const char Readmecommand[] =
    "$ tavri-test -l 1000 -c cases submissions/*/rules; echo \"status $?\"\n";
const char Readmereport[] =
    "submissions/ada/rules: 3 passed, 0 failed\n"
    "cases:3: case five: expected ||[|]||, got ||[] after 7 steps (first difference at position "
    "2)\n"
    "cases:4: case eleven: expected |||[|]|||||||, got |||[] after 11 steps (first difference at "
    "position 3)\n"
    "submissions/ben/rules: 1 passed, 2 failed\n"
    "cases:3: case five: expected |||||, stopped after 7 steps: the word after step 7 is the "
    "word after step 5, the run never ends: the rules at 2:1 and 3:1 turn |0|00 into itself\n"
    "cases:4: case eleven: expected |||||||||||, stopped after 12 steps: the word after step 12 "
    "is the word after step 10, the run never ends: the rules at 2:1 and 3:1 turn ||0|000 into "
    "itself\n"
    "submissions/cy/rules: 1 passed, 2 failed\n"
    "cases:2: case zero: expected [], stopped after 1000 steps: the step limit, the word has 1001 "
    "characters: [0]||||||||||||||||||||||||||||||||||... (first difference at position 0)\n"
    "cases:3: case five: expected [|]||||, stopped after 1000 steps: the step limit, the word has "
    "1003 characters: [0]0|0|||||||||||||||||||||||||||||||... (first difference at position 0)\n"
    "cases:4: case eleven: expected [|]||||||||||, stopped after 1000 steps: the step limit, the "
    "word has 1004 characters: [0]00|||0||||||||||||||||||||||||||||... (first difference at "
    "position 0)\n"
    "submissions/dee/rules: 0 passed, 3 failed\n"
    "5 passed, 7 failed\n";

TEST_F(Testrun, ReadmeSession) {
  const std::string readme = Readfile(TAVRI_SOURCE_DIR "/README.md");
  // Each text must stand in the README character for character, line feeds included. The same
  // constants are the input and the expected output below, so the README and the program cannot
  // drift apart unnoticed.
  for (const char* part :
       {Readmecases, Readmeada, Readmeben, Readmecy, Readmedee, Readmecommand, Readmereport}) {
    EXPECT_NE(readme.find(part), std::string::npos) << part;
  }
  Writefile(F("cases"), Readmecases);
  for (const char* who : {"ada", "ben", "cy", "dee"})
    std::filesystem::create_directories(F("submissions/") + who);
  Writefile(F("submissions/ada/rules"), Readmeada);
  Writefile(F("submissions/ben/rules"), Readmeben);
  Writefile(F("submissions/cy/rules"), Readmecy);
  Writefile(F("submissions/dee/rules"), Readmedee);
  // The paths are listed in the order in which a shell would expand the pattern of the README's
  // command, as the report follows the order of the arguments.
  Runresult r = Run({"-l", "1000", "-c", "cases", "submissions/ada/rules", "submissions/ben/rules",
                     "submissions/cy/rules", "submissions/dee/rules"});
  EXPECT_EQ(r.Out, Readmereport);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Status, 1);
}

}  // namespace
