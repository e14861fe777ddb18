// The companions' command lines (text/commandline.h), run through the
// built programs: the same bad argument gives the same line and status 2
// in tavri-trace, tavri-lint and tavri-test, while tavri keeps its own
// form; and -bs takes tavri's forms of a number in all four programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace {

using testutil::Runresult;
using testutil::Writefile;

class Commandline : public ::testing::Test {
 protected:
  testutil::Tempdir dir_;
  // Runs program (tavri, tavri-trace, tavri-lint or tavri-test) under its
  // own name.
  Runresult Run(const std::string& program, const std::vector<std::string>& args) {
    testutil::Runoptions o = testutil::Runin(dir_.Path());
    o.Argv0 = program;
    if (program == "tavri-trace") return testutil::Runtavritrace(args, o);
    if (program == "tavri-lint") return testutil::Runlint(args, o);
    if (program == "tavri-test") return testutil::Runtavritest(args, o);
    return testutil::Runtavri(args, o);
  }
};

const char* const Companions[] = {"tavri-trace", "tavri-lint", "tavri-test"};

TEST_F(Commandline, BadArgumentsAreReportedAlike) {
  struct Badcase {
    std::vector<std::string> Args;
    std::string Why;         // after "PROGRAM: " in the companions
    std::string Tavrinamed;  // the argument tavri's parameter error names
  } table[] = {
      {{"--bogus"}, "unknown option `--bogus' (-h lists the options)", "--bogus"},
      {{"-NS"}, "unknown option `-NS' (-h lists the options)", "-NS"},
      {{"--nosort"}, "unknown option `--nosort' (-h lists the options)", "--nosort"},
      {{"-nsnc"}, "unknown option `-nsnc' (-h lists the options)", "-nsnc"},
      {{"--help=1"}, "unknown option `--help=1' (-h lists the options)", "--help=1"},
      {{"-ns", "-x", "-h"}, "unknown option `-x' (-h lists the options)", "-x"},
      {{"-bs"}, "option `-bs' needs a value (-h lists the options)", ""},
      {{"-nc", "--bufferSize"}, "option `--bufferSize' needs a value (-h lists the options)", ""},
      {{"-bs", "64k"}, "-bs needs a size (decimal, $hex or base#digits), not `64k'", "64k"},
      {{"--bufferSize", "0x100"},
       "--bufferSize needs a size (decimal, $hex or base#digits), not `0x100'",
       "0x100"},
      {{"-bs", ""}, "-bs needs a size (decimal, $hex or base#digits), not `'", ""},
      {{"-bs", "255 "}, "-bs needs a size (decimal, $hex or base#digits), not `255 '", "255 "},
      {{"-bs", "16#"}, "-bs needs a size (decimal, $hex or base#digits), not `16#'", "16#"},
      {{"-bs", "37#1"}, "-bs needs a size (decimal, $hex or base#digits), not `37#1'", "37#1"},
      {{"-bs", "$"}, "-bs needs a size (decimal, $hex or base#digits), not `$'", "$"},
  };
  for (const Badcase& c : table) {
    for (const char* program : Companions) {
      Runresult r = Run(program, c.Args);
      EXPECT_EQ(r.Status, 2) << program << " " << c.Args[0];
      EXPECT_EQ(r.Err, std::string(program) + ": " + c.Why + "\n") << program;
      EXPECT_EQ(r.Out, "") << program;
    }
    Runresult r = Run("tavri", c.Args);
    EXPECT_EQ(r.Status, 1) << c.Args[0];
    EXPECT_EQ(r.Err, "error evaluating parameter \"" + c.Tavrinamed + "\", halting\n");
  }
}

// Every form of a number that tavri takes for -bs, in every program: each
// run goes through as it would without -bs.
TEST_F(Commandline, BufferSizeFormsInEveryProgram) {
  Writefile(dir_.File("input"), "aab");
  Writefile(dir_.File("rules"), "(\"a\" => \"b\")\n");
  Writefile(dir_.File("cases"), "(\"aab\" => \"bbb\")\n");
  const char* const forms[] = {"100",  "$64",     "$fF",  "16#64", "2#1100100", "36#2s", "+100",
                               " 100", "\t\n100", "+$64", "-0",    "0",         "15",    "16"};
  for (const char* form : forms) {
    Runresult r = Run("tavri", {"-bs", form, "-o", "-"});
    EXPECT_EQ(r.Status, 0) << form;
    EXPECT_EQ(r.Out, "bbb") << form;
    r = Run("tavri-trace", {"--bufferSize", form, "-o", "-"});
    EXPECT_EQ(r.Status, 0) << form;
    EXPECT_EQ(r.Out, "bbb") << form;
    r = Run("tavri-lint", {"-bs", form, "rules"});
    EXPECT_EQ(r.Status, 0) << form;
    EXPECT_EQ(r.Out, "") << form;
    r = Run("tavri-test", {"-bs", form, "-c", "cases", "rules"});
    EXPECT_EQ(r.Status, 0) << form;
    EXPECT_EQ(r.Out, "rules: 1 passed, 0 failed\n1 passed, 0 failed\n") << form;
  }
}

}  // namespace
