/*
 * Checks the command line at two levels. Within the test process, Convertnumber is called
 * directly, and Evaluate installs an argument list, runs the evaluation and hands back the global
 * settings it leaves. The Optionrun tests start the whole program in a temporary directory instead
 * and look at its exit status, its two output streams and the files it leaves, since errors and
 * the help and about screens show only there.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/options_internal.h"
#include "driver/settings.h"
#include "testutil.h"

namespace {

using testutil::Runoptions;
using testutil::Runtavri;

// Values are taken modulo 2^32, so 4294967296 gives 0 and -1 gives 4294967295. A radix from 2 to
// 36 may stand before a #, as in 36#zz = 35 * 36 + 35 = 1295, and $ means hexadecimal. Blanks,
// tabs and line feeds are skipped in front, but nothing may follow the last digit.
TEST(Options, Convertnumber) {
  struct Case {
    const char* Text;
    bool Ok;
    uint32_t Value;
  } cases[] = {
      {"0", true, 0},
      {"17", true, 17},
      {"4294967295", true, 4294967295u},
      {"$ff", true, 255},
      {"$FF", true, 255},
      {"16#FF", true, 255},
      {"16#ff", true, 255},
      {"8#377", true, 255},
      {"2#11111111", true, 255},
      {"36#zz", true, 1295},
      {"+255", true, 255},
      {" 255", true, 255},
      {"\t\n 255", true, 255},
      {"-0", true, 0},
      {"-1", true, 4294967295u},
      {"4294967296", true, 0},
      {"-$1", true, 4294967295u},
      {"00016", true, 16},
      {"+16#10", true, 16},
      {"255 ", false, 0},
      {"0x100", false, 0},
      {"64k", false, 0},
      {"1e3", false, 0},
      {"16#", false, 0},
      {"37#1", false, 0},
      {"1#1", false, 0},
      {"0#1", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"+ 1", false, 0},
      {"$", false, 0},
      {"$g", false, 0},
      {"$ff#1", false, 0},
      {"16#ff#1", false, 0},
      {"8#8", false, 0},
      {"\r255", false, 0},
      {"#10", false, 0},
      {"a", false, 0},
      {"99999999999#1", false, 0},
      {"255\n", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t v = 12345;
    bool ok = driver::Convertnumber(c.Text, std::strlen(c.Text), v);
    EXPECT_EQ(ok, c.Ok) << '"' << c.Text << '"';
    // What a refused text leaves in v is not checked here.
    if (ok && c.Ok) {
      EXPECT_EQ(v, c.Value) << '"' << c.Text << '"';
    }
  }
}

// Evaluates args in this process and returns the settings they leave.
driver::Settingsrecord Evaluate(std::vector<std::string> args) {
  // The settings are global, so each call has to start from a fresh state for the defaults to
  // show.
  testutil::Resetall();
  // Static, because argv points into these strings and the returned record holds pointer and
  // length pairs that the caller reads after the return. The next call replaces them, so read a
  // record before calling Evaluate again.
  static std::vector<std::string> keep;
  keep = std::move(args);
  keep.insert(keep.begin(), "tavri");
  static std::vector<char*> argv;
  argv.clear();
  // Pointers are taken only once keep has its final content, as inserting the program name in
  // front can move the strings.
  for (std::string& a : keep) argv.push_back(a.data());
  // The closing null follows the C convention for argv and is not part of the count passed on.
  argv.push_back(nullptr);
  driver::Setarguments(static_cast<int>(keep.size()), argv.data());
  driver::Evaluateparams();
  return driver::Settings;
}

std::string Str(const driver::Bytestring& b) { return std::string(b.Ptr, b.Len); }

TEST(Options, DefaultsWithoutArguments) {
  driver::Settingsrecord s = Evaluate({});
  EXPECT_EQ(Str(s.Inputfilename), "input");
  EXPECT_EQ(Str(s.Outputfilename), "output");
  EXPECT_EQ(Str(s.Rulefilename), "rules");
  EXPECT_EQ(s.Chbufelmnum, 32768u);
  EXPECT_TRUE(s.Issort);
  EXPECT_TRUE(s.Ischeck);
}

TEST(Options, ValuesAndSwitches) {
  // A file option takes the next argument as its value whatever it looks like: here -o becomes the
  // input name, the second -o is the option, and --help is its value, not a request for help.
  driver::Settingsrecord s = Evaluate(
      {"--inputFile", "-o", "-o", "--help", "-r", "a", "--rulesFile", "b", "-ns", "--noCheck"});
  EXPECT_EQ(Str(s.Inputfilename), "-o");
  EXPECT_EQ(Str(s.Outputfilename), "--help");
  EXPECT_EQ(Str(s.Rulefilename), "b");  // the later option wins
  EXPECT_FALSE(s.Issort);
  EXPECT_FALSE(s.Ischeck);

  // With no argument left, a file option sets an empty name instead of failing.
  s = Evaluate({"-r", "x", "-i"});
  EXPECT_EQ(Str(s.Inputfilename), "");
  s = Evaluate({"-o"});
  EXPECT_EQ(Str(s.Outputfilename), "");
  s = Evaluate({"-i", ""});
  EXPECT_EQ(Str(s.Inputfilename), "");

  std::string longname(300, 'n');
  s = Evaluate({"-i", longname});
  EXPECT_EQ(Str(s.Inputfilename), longname);  // kept whole
}

// The minimum of 16 applies after the reduction modulo 2^32: 4294967296 becomes 0 and is raised to
// 16, while 4294967313 becomes 17 and stays.
TEST(Options, Buffersize) {
  struct Case {
    const char* Value;
    uint32_t Expected;
  } cases[] = {{"0", 16},
               {"15", 16},
               {"16", 16},
               {"17", 17},
               {"4294967295", 4294967295u},
               {"$ff", 255},
               {"16#FF", 255},
               {"8#377", 255},
               {"+255", 255},
               {" 255", 255},
               {"-1", 4294967295u},
               {"4294967296", 16},
               {"4294967312", 16},
               {"4294967313", 17}};
  for (const Case& c : cases) {
    EXPECT_EQ(Evaluate({"--bufferSize", c.Value}).Chbufelmnum, c.Expected) << c.Value;
  }
  EXPECT_EQ(Evaluate({"-bs", "100", "-bs", "200"}).Chbufelmnum, 200u);
}

class Optionrun : public ::testing::Test {
 protected:
  testutil::Tempdir dir_;
  Runoptions Opt() const { return testutil::Runin(dir_.Path()); }
};

// The message quotes the offending value, or the argument itself if it is no known option; a -bs
// without a value gives an empty quote. Option names are matched exactly, including case. In the
// case with "third", -i has consumed -o, which leaves "third" stray.
TEST_F(Optionrun, Parametererrors) {
  struct Case {
    std::vector<std::string> Args;
    std::string Named;
  } cases[] = {
      {{"-bs"}, ""},
      {{"-bs", "255 "}, "255 "},
      {{"-bs", "0x100"}, "0x100"},
      {{"-bs", "64k"}, "64k"},
      {{"-bs", "16#"}, "16#"},
      {{"-bs", "37#1"}, "37#1"},
      {{"--bufferSize", ""}, ""},
      {{"-I", "x"}, "-I"},
      {{"--INPUTFILE", "x"}, "--INPUTFILE"},
      {{"--inputfile", "x"}, "--inputfile"},
      {{"--inputFile=x"}, "--inputFile=x"},
      {{"-nsnc"}, "-nsnc"},
      {{"-"}, "-"},
      {{"--"}, "--"},
      {{""}, ""},
      {{"-h "}, "-h "},
      {{"-i", "-o", "third"}, "third"},
      {{"stray", "-h"}, "stray"},
      {{std::string(300, 'z')}, std::string(300, 'z')},
  };
  for (const Case& c : cases) {
    testutil::Runresult r = Runtavri(c.Args, Opt());
    EXPECT_EQ(r.Status, 1) << c.Named;
    EXPECT_EQ(r.Err, "error evaluating parameter \"" + c.Named + "\", halting\n");
    EXPECT_EQ(r.Out, "");
  }
}

TEST_F(Optionrun, HelpScreenByteForByte) {
  const std::string help =
      "tavri [ -i file  | --inputFile file  ] - specify file name, default is input\n"
      "      [ -o file  | --outputFile file ] - specify file name, default is output\n"
      "      [ -r file  | --rulesFile file  ] - specify file name, default is rules\n"
      "\n"
      "      [ -bs size | --bufferSize size ] - specify buffer size, default is 32768\n"
      "\n"
      "      [ -ns      | --noSort          ] - don't sort rules, not recommended\n"
      "      [ -nc      | --noCheck         ] - don't check rules for multiple use of\n"
      "                                         equal priority etc, not recommended\n"
      "\n"
      "      [ -a       | --about           ] - show some info about tavri\n"
      "      [ -h       | --help            ] - show this help screen\n";
  // Evaluation stops at the first -h, so neither the bogus argument nor the -a behind it has any
  // effect.
  for (auto args : std::vector<std::vector<std::string>>{
           {"-h"}, {"--help"}, {"-bs", "99", "-h", "bogus"}, {"-h", "-a"}}) {
    testutil::Runoptions o = Opt();
    // The help text names tavri even when the program is started under another name.
    o.Argv0 = "/some/other/name";
    testutil::Runresult r = Runtavri(args, o);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, help);
    EXPECT_EQ(r.Err, "");
  }
  // No file was opened or created.
  EXPECT_FALSE(testutil::Fileexists(dir_.File("output")));
}

TEST_F(Optionrun, AboutScreen) {
  testutil::Runresult r = Runtavri({"-a", "-h"}, Opt());
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "");
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = r.Out.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(r.Out.substr(start, nl - start));
  }
  // start lies just behind the last line feed, so it equals the size only if no unfinished line
  // remains.
  ASSERT_EQ(start, r.Out.size()) << "every line ends with a line feed";
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("tavri 0.0.89 beta - ", 0), 0u);
  // The prefix checked above has 20 characters, so some text must follow it.
  EXPECT_GT(lines[0].size(), 20u);
  EXPECT_EQ(lines[1], "");
  // The macros below describe the build of this test, which need not match that of the binary
  // named by the variable.
  if (std::getenv("TAVRI_BIN") != nullptr) {  // another build under test
    EXPECT_TRUE(lines[2] == "  compiled for   gnu/linux on x86_64 isa" ||
                lines[2] == "  compiled for   gnu/linux on i386 isa" ||
                lines[2] == "  compiled for   emscripten on wasm32 isa")
        << lines[2];
  } else {
#if defined(__x86_64__)
    EXPECT_EQ(lines[2], "  compiled for   gnu/linux on x86_64 isa");
#elif defined(__i386__)
    EXPECT_EQ(lines[2], "  compiled for   gnu/linux on i386 isa");
#endif
  }
  // The labels start at column 2 and the values at column 17, counted from 0.
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(lines[i].substr(0, 2), "  ");
    EXPECT_NE(lines[i][2], ' ');
    EXPECT_EQ(lines[i][16], ' ') << lines[i];
    EXPECT_NE(lines[i][17], ' ') << lines[i];
  }
}

TEST_F(Optionrun, FileOptionAsLastArgumentUsesStandardStreams) {
  testutil::Writefile(dir_.File("rules"), "(\"a\"=>\"b\")");
  Runoptions o = Opt();
  o.Stdin = testutil::Stdinkind::Pipe;
  o.Stdindata = "banana";
  // The trailing -i reads standard input and the - names standard output; the second run swaps the
  // two forms.
  testutil::Runresult r = Runtavri({"-o", "-", "-i"}, o);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "bbnbnb");
  r = Runtavri({"-i", "-", "-o"}, o);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "bbnbnb");
  EXPECT_FALSE(testutil::Fileexists(dir_.File("output")));
}

TEST_F(Optionrun, TwoRuleFileOptionsTakeTheSecond) {
  testutil::Writefile(dir_.File("input"), "abc");
  testutil::Writefile(dir_.File("r1"), "(\"a\"=>\"1\")");
  testutil::Writefile(dir_.File("r2"), "(\"a\"=>\"2\")");
  testutil::Runresult r = Runtavri({"-r", "r1", "--rulesFile", "r2"}, Opt());
  EXPECT_EQ(r.Status, 0);
  // The first rule file would have given 1bc.
  EXPECT_EQ(testutil::Readfile(dir_.File("output")), "2bc");
}

}  // namespace
