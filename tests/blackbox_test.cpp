// Runs of the built binary: exit status, exact standard error, and what is
// left in the files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace {

using testutil::Fileexists;
using testutil::Readfile;
using testutil::Runoptions;
using testutil::Runresult;
using testutil::Runtavri;
using testutil::Writefile;

// "NAME: TEXT (error #N at LOCATION)\n" with any hexadecimal location.
::testing::AssertionResult Isreport(const std::string& err, const std::string& name,
                                    const std::string& text, int num) {
  // The name is what the process was started as, so a run with Argv0 "./tavri" has to report
  // "./tavri: ...".
  std::string head = name + ": " + text + " (error #" + std::to_string(num) + " at ";
  if (err.compare(0, head.size(), head) != 0) {
    return ::testing::AssertionFailure() << "report is: " << err;
  }
  // Then lowercase hexadecimal without leading zeros, ")" and a line feed.
  std::string loc = err.substr(head.size());
  // The shortest valid rest is "0)\n", three bytes. The size test comes first because size() - 2
  // would wrap around on a shorter string and make compare throw.
  bool ok = loc.size() >= 3 && loc.compare(loc.size() - 2, 2, ")\n") == 0;
  loc = loc.substr(0, loc.size() >= 2 ? loc.size() - 2 : 0);
  // A lone "0" passes and "4f0" passes, but "04f" fails for its leading zero and "4F0" for its
  // capital.
  ok = ok && !loc.empty() && (loc == "0" || loc[0] != '0') &&
       loc.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!ok) return ::testing::AssertionFailure() << "bad location in: " << err;
  return ::testing::AssertionSuccess();
}

// Gives each test a temporary folder of its own, in which the binary runs, so the relative names
// in the tests and F(name) mean the same files. Opt builds new options at each call, so a test can
// change its copy without touching later runs.
class Blackbox : public ::testing::Test {
 protected:
  testutil::Tempdir dir_;
  Runoptions Opt() const { return testutil::Runin(dir_.Path()); }
  std::string F(const std::string& name) const { return dir_.File(name); }
  Runresult Run(const std::vector<std::string>& args) { return Runtavri(args, Opt()); }
};

// With no arguments the program uses the names input, rules and output. The codes 97 97 98 spell
// "aab", found at the second character of "aaab", and 88 is "X", which leaves "aX".
TEST_F(Blackbox, DefaultFilesAndSilentSuccess) {
  Writefile(F("input"), "aaab");
  Writefile(F("rules"), "(p1$#97#97#98=>#88)");
  Runresult r = Run({});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(Readfile(F("output")), "aX");
}

TEST_F(Blackbox, MissingInputStopsBeforeTheRuleFile) {
  ::mkdir(F("rules").c_str(), 0777);  // would give 401 if it were opened
  // The old contents show whether a failed run has already truncated the output. The second run,
  // after the file is removed, shows that a failed run does not create it either.
  Writefile(F("output"), "keep");
  Runoptions o = Opt();
  o.Argv0 = "./tavri";
  Runresult r = Runtavri({}, o);
  EXPECT_EQ(r.Status, 42);
  EXPECT_TRUE(Isreport(r.Err, "./tavri",
                       "cannot open file `input' for reading (No such file or directory)", 442));
  EXPECT_EQ(Readfile(F("output")), "keep");
  ::unlink(F("output").c_str());
  r = Run({});
  EXPECT_EQ(r.Status, 42);
  EXPECT_FALSE(Fileexists(F("output")));
}

// The location in a report must depend on where in the program the error is raised, not on the
// file name or the process: two runs that fail at the same open have to agree.
TEST_F(Blackbox, LocationIsStablePerCallSite) {
  Runresult a = Run({"-i", "nothing"});
  Runresult b = Run({"-i", "other"});
  ASSERT_EQ(a.Status, 42);
  // Searches from the end, so an " at " in the message text before the location could not be taken
  // for it.
  auto loc = [](const std::string& e) { return e.substr(e.rfind(" at ")); };
  EXPECT_EQ(loc(a.Err), loc(b.Err));
  // The input has to exist now, or the run would stop at the same place as the first two.
  Writefile(F("input"), "x");
  Runresult c = Run({"-r", "nothing"});  // another call site
  EXPECT_NE(loc(a.Err), loc(c.Err));
}

TEST_F(Blackbox, DirectoryGives401WithoutReason) {
  Writefile(F("input"), "x");
  ::mkdir(F("d").c_str(), 0777);
  // The three spellings give one report, with the slashes stripped from the name.
  for (const char* name : {"d", "d/", "d//"}) {
    Runresult r = Run({"-r", name});
    EXPECT_EQ(r.Status, 42);
    EXPECT_TRUE(Isreport(r.Err, "tavri", "cannot open directory `d'", 401)) << name;
  }
  // An empty rule file lets the run get as far as opening the output. The input holds a character
  // for the same reason, since an empty one halts the program first.
  Writefile(F("rules"), "");
  Runresult r = Run({"-o", "d/"});
  EXPECT_TRUE(Isreport(r.Err, "tavri", "cannot open directory `d'", 401));
  // The root keeps its slash, as nothing would be left of the name without it.
  r = Run({"-i", "/"});
  EXPECT_TRUE(Isreport(r.Err, "tavri", "cannot open directory `/'", 401));
}

// The system itself refuses to open a regular file by a name that ends in a slash, so this works
// only because the slashes are removed before the open.
TEST_F(Blackbox, TrailingSlashOnARegularFileOpensIt) {
  Writefile(F("input"), "abc");
  Writefile(F("rules"), "");
  Runresult r = Run({"-i", "input//"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Readfile(F("output")), "abc");
}

// A failed open for writing has its own number, 443, where one for reading gives 442.
TEST_F(Blackbox, OutputInMissingDirectory) {
  Writefile(F("input"), "x");
  Writefile(F("rules"), "");
  Runresult r = Run({"-o", "missing/out"});
  EXPECT_EQ(r.Status, 42);
  EXPECT_TRUE(Isreport(r.Err, "tavri",
                       "cannot open file `missing/out' for writing (No such file or directory)",
                       443));
}

// /dev/full can be opened, but each write of data to it fails for lack of space. The word must
// therefore not be empty here, and the report carries no reason in parentheses.
TEST_F(Blackbox, WriteToFullDevice) {
  Writefile(F("input"), "x");
  Writefile(F("rules"), "");
  Runresult r = Run({"-o", "/dev/full"});
  EXPECT_EQ(r.Status, 42);
  EXPECT_TRUE(Isreport(r.Err, "tavri", "error when writing to file `/dev/full'", 466));
}

// Both "-" and the empty name read standard input, and the report shows the name as it was given.
// A pipe cannot be seeked, hence the system's reason "Illegal seek".
TEST_F(Blackbox, SizeOfAPipe) {
  Writefile(F("input"), "x");
  Runoptions o = Opt();
  o.Stdin = testutil::Stdinkind::Pipe;
  o.Stdindata = "(\"x\"=>\"y\")";
  for (const char* name : {"-", ""}) {
    Runresult r = Runtavri({"-r", name}, o);
    EXPECT_EQ(r.Status, 42);
    EXPECT_TRUE(Isreport(r.Err, "tavri",
                         std::string("cannot get the size of file `") + name + "' (Illegal seek)",
                         446));
  }
  // A regular file on standard input can be sized.
  o.Stdin = testutil::Stdinkind::File;
  Runresult r = Runtavri({"-r", "-"}, o);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Readfile(F("output")), "y");
}

TEST_F(Blackbox, ClosedStandardStreams) {
  Runoptions o = Opt();
  o.Stdout = testutil::Stdoutkind::Closed;
  // The help text goes to standard output, which the report calls Output, without the word file or
  // quotes. Unlike a full device, a bad descriptor is given as the reason.
  Runresult r = Runtavri({"-h"}, o);
  EXPECT_EQ(r.Status, 42);
  EXPECT_TRUE(Isreport(r.Err, "tavri", "error when writing to Output (Bad file descriptor)", 466));

  // A message that cannot be written turns into a run-time error.
  o = Opt();
  o.Stderr = testutil::Stderrkind::Closed;
  r = Runtavri({"-x"}, o);
  // Only the status can be checked, since the report has nowhere to go.
  EXPECT_EQ(r.Status, 42);

  // A data file never takes over a closed standard descriptor.
  Writefile(F("input"), "abc");
  Writefile(F("rules"), "(\"b\"=>\"B\")");
  o = Opt();
  o.Stdout = testutil::Stdoutkind::Closed;
  // The system hands out the lowest free descriptor, so with 1 closed a data file could land on it
  // and be mistaken for standard output.
  r = Runtavri({}, o);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Readfile(F("output")), "aBc");
}

// The rule text is not valid, yet the run ends with the message about the input: the size is
// checked before the rules are parsed and before the output is opened. This halt has status 224,
// and its message has neither program name nor error number.
TEST_F(Blackbox, EmptyInput) {
  Writefile(F("input"), "");
  Writefile(F("rules"), "garbage");
  Writefile(F("output"), "keep");
  Runresult r = Run({});
  EXPECT_EQ(r.Status, 224);
  EXPECT_EQ(r.Err, "zero sized input file not allowed, halting\n");
  EXPECT_EQ(Readfile(F("output")), "keep");
  Runoptions o = Opt();
  o.Stdin = testutil::Stdinkind::Pipe;
  r = Runtavri({"-i", "-"}, o);
  EXPECT_EQ(r.Status, 224);
}

// The limit counts the text after "tavri: " and leaves out the closing line feed, so 7 + 2048 + 1
// = 2056 bytes are expected. The name alone has 3000 bytes, so the cut falls inside it and the
// error number is lost.
TEST_F(Blackbox, ReportIsCutAt2048Bytes) {
  std::string name;
  while (name.size() < 3000) name += "abcdefghi/";
  Runresult r = Run({"-i", name});
  EXPECT_EQ(r.Status, 42);
  ASSERT_EQ(r.Err.size(), std::string("tavri: ").size() + 2048 + 1);
  // 25 is the length of the prefix with the opening quote: 7 bytes for "tavri: " and 18 for the
  // text.
  EXPECT_EQ(r.Err.compare(0, 25, "tavri: cannot open file `"), 0);
  EXPECT_EQ(r.Err.back(), '\n');
}

TEST_F(Blackbox, LongFileNamesAreKeptWhole) {
  std::string d1(200, 'a'), d2(200, 'b');
  ASSERT_EQ(::mkdir(F(d1).c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(F(d1 + "/" + d2).c_str(), 0777), 0);
  std::string out = d1 + "/" + d2 + "/out";  // 405 bytes
  Writefile(F("input"), "abc");
  Writefile(F("rules"), "");
  Runresult r = Run({"-o", out});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Readfile(F(out)), "abc");
  // A name cut at 255 bytes would still be valid here: it ends after 54 of the b's and would
  // create a file in the first folder. This makes sure that no such file appeared.
  EXPECT_FALSE(Fileexists(F(out.substr(0, 255))));

  std::string missing = d1 + "/" + d2 + "/nothing";
  r = Run({"-i", missing});
  EXPECT_TRUE(Isreport(r.Err, "tavri",
                       "cannot open file `" + missing + "' for reading (No such file or directory)",
                       442));
}

TEST_F(Blackbox, OutputModeFollowsUmask) {
  Writefile(F("input"), "x");
  Writefile(F("rules"), "");
  // The mask can only be read by setting it, so it is set to 0 and put back at once. The program
  // inherits it; a mask of 022 gives mode 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(Run({}).Status, 0);
  struct stat st;
  ASSERT_EQ(::stat(F("output").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(Blackbox, RawBytesPassUnchanged) {
  // The length is passed because the word holds a zero byte, where a plain C string would end.
  std::string word("a\0b\n\r\xff\x80z", 8);
  Writefile(F("input"), word);
  Writefile(F("rules"), "(#0 #98=>#0 #0 #66)(p5 #255 => \"\xfe\" )");
  Runresult r = Run({"-o", "-", "-bs", "16"});
  EXPECT_EQ(r.Status, 0);
  // The first rule turns zero, "b" into zero, zero, "B", which makes the word one byte longer, and
  // the second turns 255 into 254. Line feed, carriage return and 128 must come through as they
  // are.
  EXPECT_EQ(r.Out, std::string("a\0\0B\n\r\xfe\x80z", 9));
}

// Works only if the input and the rules are read completely before the output is opened, because
// opening it truncates the file.
TEST_F(Blackbox, OutputReplacesInputAndRuleFile) {
  Writefile(F("input"), "abcabc");
  Writefile(F("rules"), "(\"bc\"=>\"\")");
  ASSERT_EQ(Run({"-o", "input"}).Status, 0);
  EXPECT_EQ(Readfile(F("input")), "aa");
  // The input is now "aa", in which "bc" does not occur, so the word is copied as it is over the
  // rule file.
  ASSERT_EQ(Run({"-o", "rules"}).Status, 0);
  EXPECT_EQ(Readfile(F("rules")), "aa");
}

// There are no bytes to write, but the old contents must still go, so the output has to be opened
// and truncated for an empty word too.
TEST_F(Blackbox, EmptyWordEmptiesTheOutput) {
  Writefile(F("input"), "abc");
  Writefile(F("rules"), "(\"abc\"=>\"\")");
  Writefile(F("output"), "old contents");
  ASSERT_EQ(Run({}).Status, 0);
  EXPECT_EQ(Readfile(F("output")), "");
}

TEST_F(Blackbox, WordsAcrossManyBlocks) {
  // Exact multiples and remainders of the buffer size, on load and write.
  for (size_t n : {15u, 16u, 17u, 32u, 16u * 33u, 16u * 33u + 5u, 100000u}) {
    std::string word;
    for (size_t i = 0; i < n; ++i) word += static_cast<char>('a' + i % 26);
    Writefile(F("input"), word);
    Writefile(F("rules"), "(\"q\"=>\"QQ\")(\"zab\"=>\"\")");
    ASSERT_EQ(Run({"-bs", "16"}).Status, 0);
    // Works out the result with plain string edits. The two rules share no characters, so the
    // order in which they are applied does not matter. For 32 characters, "q" at 16 becomes "QQ"
    // and "zab" at 25 goes, which leaves 30.
    std::string expected = word;
    for (size_t p; (p = expected.find('q')) != std::string::npos;) expected.replace(p, 1, "QQ");
    for (size_t p; (p = expected.find("zab")) != std::string::npos;) expected.erase(p, 3);
    EXPECT_EQ(Readfile(F("output")), expected) << n;
  }
}

// At five bytes a node, one block of this size takes 20 GB of addresses. The run can stay below 16
// MiB only if the nodes and the transfer buffer are left untouched until they are used.
TEST_F(Blackbox, HugeBufferSizeCommitsLittleMemory) {
  Writefile(F("input"), "0123456789");
  Writefile(F("rules"), "(\"5\"=>\"five\")");
  Runresult r = Run({"-bs", "4000000000"});
  if (r.Status == 42) {  // a machine without that much address space
    EXPECT_NE(r.Err.find("out of heap when allocating "), std::string::npos) << r.Err;
    return;
  }
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Readfile(F("output")), "01234five6789");
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(r.Maxrsskb, 16 * 1024) << "peak memory in KiB";
#endif
}

// The README's first screen runs as printed: every command of its first
// block but the build, run from the source folder with the built programs,
// writes exactly the lines shown after it.
TEST(Readme, FirstScreenRunsAsPrinted) {
  const std::string source = TAVRI_SOURCE_DIR;
  const std::string readme = Readfile(source + "/README.md");
  // Looks for a fence without a language name whose first line is a command. Adding 4 then skips
  // the fence and its line feed, so the lines begin at "$ ".
  const size_t from = readme.find("```\n$ ");
  ASSERT_NE(from, std::string::npos);
  const size_t end = readme.find("```", from + 3);
  std::vector<std::string> lines;
  for (size_t at = from + 4; at < end;) {
    const size_t nl = readme.find('\n', at);
    lines.push_back(readme.substr(at, nl - at));
    at = nl + 1;
  }
  const std::string built =
      std::string(TAVRI_BINARY).substr(0, std::string(TAVRI_BINARY).rfind('/'));
  int run = 0;
  // The loop head does not advance i: the inner loop moves it past the command and the output
  // shown below it, up to the next "$ ". A skipped command thus takes its output with it.
  for (size_t i = 0; i < lines.size();) {
    ASSERT_EQ(lines[i].compare(0, 2, "$ "), 0) << lines[i];
    std::string command = lines[i].substr(2);
    std::string shown;
    for (++i; i < lines.size() && lines[i].compare(0, 2, "$ ") != 0; ++i) shown += lines[i] + "\n";
    if (command.compare(0, 6, "cmake ") == 0) continue;  // the build itself
    for (size_t at = 0; (at = command.find("build/", at)) != std::string::npos;) {
      command.replace(at, 6, built + "/");
      // Goes on after the inserted path, which may itself contain "build/", as "/src/build/" does.
      // Searching from the same place again would then never end.
      at += built.size() + 1;
    }
    testutil::Runoptions opt = testutil::Runin(source);
    opt.Argv0 = "bash";
    // Standard error is merged into standard output, so that messages appear among the other lines
    // as on a terminal.
    Runresult r = testutil::Runprogram(BASH_PROGRAM, {"-c", "exec 2>&1; " + command}, opt);
    EXPECT_EQ(r.Status, 0) << command;
    EXPECT_EQ(r.Out, shown) << command;
    ++run;
  }
  // Keeps the test from passing with too few commands run, for instance when the block was cut
  // down to the build.
  EXPECT_GE(run, 3);
}

}  // namespace
