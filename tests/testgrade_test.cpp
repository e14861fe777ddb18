// Runs of the built tavri-test as a class's grader uses it: a submission
// cannot forge its result, no child outlives the program, a FIFO or an
// incomplete folder costs only itself, the JUnit report is whole or not
// there and never replaces an input, and the status says whose fault a
// failure is. And what the report tells a student: the word a stopped run
// reached, the rules of a loop, the steps of a wrong word, the word in
// the JSON record, the time and memory limits, the JUnit times, UTF-8.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testrunfixture.h"
#include "testutil.h"

namespace {

using testutil::Fileexists;
using testutil::Readfile;
using testutil::Runoptions;
using testutil::Runresult;
using testutil::Writefile;

using Grading = testutil::Testrunfixture;

const std::string Binarytounary = "(\"|0\" => \"0||\")\n(\"1\" => \"0|\")\n(\"0\" => \"\")\n";

// Reverses a word of a and b: about n * n / 2 steps for n letters, and no
// more memory than the word.
const std::string Reversal =
    "(\"aA\" => \"Aa\") (\"bA\" => \"Ab\") (\"aB\" => \"Ba\") (\"bB\" => \"Bb\")\n"
    "(\"*A\" => \"*a\") (\"*B\" => \"*b\")\n"
    "(\"#a\" => \"A#\") (\"#b\" => \"B#\")\n"
    "(\"#\" => \"\")\n"
    "($ \"*\" => \"\")\n"
    "(\"\" => \"*#\")\n";

std::string Mixedword(size_t n) {
  std::string w;
  for (size_t i = 0; i < n; ++i) w += (i * 7 + i / 3) % 5 < 2 ? 'a' : 'b';
  return w;
}

// A case that runs for many seconds: the reversal of a long word.
std::string Longcase() {
  const std::string w = Mixedword(40000);
  return "(steps 1000000000000 \"" + w + "\" => \"" + std::string(w.rbegin(), w.rend()) + "\")\n";
}

// Waits up to ten seconds for pid to have n children; returns them.
std::vector<pid_t> Waitforchildren(pid_t pid, size_t n) {
  std::vector<pid_t> kids;
  for (int i = 0; i < 1000 && kids.size() < n; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kids = testutil::Childrenof(pid);
  }
  return kids;
}

std::set<std::string> Filesin(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// A folder whose name holds a line feed, byte 2 and the lines that once
// read as the records of a child that started, passed case 0 and was done.
const std::string Forgedname = "evil\n\2S\n\2C0 1 1 7 0 0 0 \t\t\n\2D\n";

TEST_F(Grading, ForgedResultsDoNotPass) {
  // The folder form: the folder has no rules file at all.
  std::filesystem::create_directories(F("forge3/" + Forgedname));
  Writefile(F("forge3/" + Forgedname + "/input"), "1011");
  Writefile(F("forge3/" + Forgedname + "/expected"), "|||||||||||");
  Runoptions o = Opt();
  o.Dir = F("forge3");
  Runresult r = testutil::Runtavritest({"--json", Forgedname + "/"}, o);
  EXPECT_NE(r.Out.find("\"passed\":false"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("\"passed\":true"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.substr(r.Out.rfind('{')), "{\"passed\":0,\"failed\":1}\n");
  EXPECT_EQ(r.Status, 1);
  // The -c form: "rules" is a folder.
  std::filesystem::create_directories(F("subs/" + Forgedname + "/rules"));
  Writefile(F("cases"), "(\"1011\" => \"|||||||||||\") (\"1\" => \"|\") (\"0\" => \"\")");
  const std::string rules = "subs/" + Forgedname + "/rules";
  r = Run({"--junit", "report.xml", "-c", "cases", rules});
  EXPECT_EQ(r.Out.substr(r.Out.size() - 19), "0 passed, 3 failed\n") << r.Out;
  EXPECT_EQ(r.Status, 1);
  const std::string report = Readfile(F("report.xml"));
  EXPECT_NE(report.find("<testsuites name=\"tavri-test\" tests=\"3\" failures=\"0\" errors=\"3\""),
            std::string::npos)
      << report;
  // A good rule file under such a name is checked as any other.
  Writefile(F("subs/" + Forgedname + "/good"), Binarytounary);
  r = Run({"--json", "-c", "cases", "subs/" + Forgedname + "/good"});
  EXPECT_EQ(r.Out.substr(r.Out.rfind('{')), "{\"passed\":3,\"failed\":0}\n");
  EXPECT_EQ(r.Status, 0);
}

// The parent ends, by any signal, SIGKILL included: a second later none of
// its children runs.
TEST_F(Grading, ChildrenEndWithTheirParent) {
  if (!Fileexists("/proc/self/stat")) GTEST_SKIP() << "no /proc to find the children in";
  Writefile(F("rules"), Reversal);
  Writefile(F("cases"), Longcase());
  for (int sig : {SIGKILL, SIGTERM, SIGINT}) {
    const pid_t parent = testutil::Starttavritest({"-j", "2", "-c", "cases", "rules", "rules"},
                                                  dir_.Path());
    const std::vector<pid_t> kids = Waitforchildren(parent, 2);
    ASSERT_EQ(kids.size(), 2u) << "signal " << sig;
    ::kill(parent, sig);
    int status = 0;
    ::waitpid(parent, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (pid_t k : kids) EXPECT_FALSE(testutil::Isrunning(k)) << "signal " << sig << ": " << k;
  }
}

// A FIFO among good rule files is reported for itself and the others are
// checked; a cases file that is a FIFO without a writer reads as empty; a
// folder's expected that is a FIFO costs that folder.
TEST_F(Grading, FifoCostsOnlyItself) {
  Writefile(F("good"), Binarytounary);
  Writefile(F("cases"), "(\"101\" => \"|||||\")");
  ASSERT_EQ(::mkfifo(F("fifo").c_str(), 0600), 0);
  Runresult r = Run({"-c", "cases", "good", "fifo", "good"});
  EXPECT_EQ(r.Out,
            "good: 1 passed, 0 failed\n"
            "tavri-test: file `fifo' is not a regular file (a FIFO)\n"
            "fifo: 0 passed, 1 failed\n"
            "good: 1 passed, 0 failed\n"
            "2 passed, 1 failed\n");
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Status, 1);
  r = Run({"-c", "fifo", "good"});
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "tavri-test: cases file `fifo' holds no case\n");
  EXPECT_EQ(r.Status, 2);
  for (const char* dir : {"one", "two"}) {
    std::filesystem::create_directories(F(dir));
    Writefile(F(dir) + "/rules", Binarytounary);
    Writefile(F(dir) + "/input", "11");
  }
  Writefile(F("one/expected"), "|||");
  ASSERT_EQ(::mkfifo(F("two/expected").c_str(), 0600), 0);
  r = Run({"two", "one"});
  EXPECT_EQ(r.Out,
            "tavri-test: file `two/expected' is not a regular file (a FIFO)\n"
            "two/rules: 0 passed, 1 failed\n"
            "one/rules: 1 passed, 0 failed\n"
            "1 passed, 1 failed\n");
  EXPECT_EQ(r.Status, 2);
}

// In the folder form a folder without its input or expected, or with a
// cases file that does not parse or holds no case, is reported for itself,
// the others are checked, and the status is 2.
TEST_F(Grading, IncompleteFolderCostsOnlyItself) {
  for (const char* dir : {"good", "noinput", "noexpected", "badcases", "nocases", "last"}) {
    std::filesystem::create_directories(F(dir));
    Writefile(F(dir) + "/rules", Binarytounary);
    Writefile(F(dir) + "/input", "10");
    Writefile(F(dir) + "/expected", "||");
  }
  std::filesystem::remove(F("noinput/input"));
  std::filesystem::remove(F("noexpected/expected"));
  Writefile(F("badcases/cases"), "(\"1\" => \"|\"");
  Writefile(F("nocases/cases"), "-- none yet\n");
  Runresult r = Run({"good", "noinput", "noexpected", "badcases", "nocases", "last"});
  const std::string cannot = "tavri-test: cannot open file `";
  const std::vector<std::string> lines = {
      "good/rules: 1 passed, 0 failed\n",
      cannot + "noinput/input' for reading (No such file or directory) (error #442 at ",
      "noinput/rules: 0 passed, 1 failed\n",
      cannot + "noexpected/expected' for reading (No such file or directory) (error #442 at ",
      "noexpected/rules: 0 passed, 1 failed\n",
      "badcases/cases:1:12: error: case not closed: the `(` at 1:1 has no `)`\n"
      "badcases/rules: 0 passed, 1 failed\n",
      "tavri-test: cases file `nocases/cases' holds no case\nnocases/rules: 0 passed, 1 failed\n",
      "last/rules: 1 passed, 0 failed\n2 passed, 4 failed\n",
  };
  size_t at = 0;
  for (const std::string& l : lines) {
    const size_t found = r.Out.find(l, at);
    EXPECT_NE(found, std::string::npos) << l << "\nin\n" << r.Out;
    if (found != std::string::npos) at = found + l.size();
  }
  // The report of tavri for a file it cannot read goes to standard error as
  // well, as it is made.
  EXPECT_EQ(r.Err.rfind(cannot + "noinput/input' for reading", 0), 0u) << r.Err;
  EXPECT_EQ(r.Status, 2);
}

// A run killed while its cases run leaves the report of the last run as it
// was, and no file besides; a run that ends replaces it whole.
TEST_F(Grading, KilledRunLeavesTheOldReport) {
  Writefile(F("rules"), Reversal);
  Writefile(F("cases"), Longcase());
  const std::string old = "<?xml version=\"1.0\"?>\n<testsuites tests=\"1\"/>\n";
  Writefile(F("report.xml"), old);
  const pid_t parent = testutil::Starttavritest({"--junit", "report.xml", "-c", "cases", "rules"},
                                                dir_.Path());
  if (Fileexists("/proc/self/stat")) {
    ASSERT_EQ(Waitforchildren(parent, 1).size(), 1u);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ::kill(parent, SIGKILL);
  int status = 0;
  ::waitpid(parent, &status, 0);
  EXPECT_EQ(Readfile(F("report.xml")), old);
  EXPECT_EQ(Filesin(dir_.Path()), (std::set<std::string>{"cases", "report.xml", "rules"}));
  Writefile(F("cases"), "(\"ab\" => \"ba\")");
  Runresult r = Run({"--junit", "report.xml", "-c", "cases", "rules"});
  EXPECT_EQ(r.Status, 0);
  const std::string report = Readfile(F("report.xml"));
  EXPECT_EQ(
      report.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"tavri-test\" "
                   "tests=\"1\" failures=\"0\" errors=\"0\" time=\"",
                   0),
      0u)
      << report;
  EXPECT_EQ(report.substr(report.size() - 14), "</testsuites>\n");
  EXPECT_EQ(Filesin(dir_.Path()), (std::set<std::string>{"cases", "report.xml", "rules"}));
}

// The report never goes over a file the run reads, however it is named:
// the run does not start, and the file stays as it was.
TEST_F(Grading, ReportIsNeverAnInput) {
  Writefile(F("rules"), Binarytounary);
  Writefile(F("cases"), "(\"1\" => \"|\")");
  std::filesystem::create_directories(F("ex"));
  Writefile(F("ex/rules"), Binarytounary);
  Writefile(F("ex/input"), "1");
  Writefile(F("ex/expected"), "|");
  ASSERT_EQ(::link(F("cases").c_str(), F("samecases").c_str()), 0);
  std::filesystem::create_symlink("rules", F("linktorules"));
  const struct {
    std::vector<std::string> Args;
    std::string File;   // the file it names
    std::string Input;  // as the run names it
  } table[] = {
      {{"--junit", "cases", "-c", "cases", "rules"}, "cases", "cases"},
      {{"--junit", "rules", "-c", "cases", "rules"}, "rules", "rules"},
      {{"--junit", "samecases", "-c", "cases", "rules"}, "cases", "cases"},
      {{"--junit", "linktorules", "-c", "cases", "rules"}, "rules", "rules"},
      {{"--junit", "ex/expected", "ex"}, "ex/expected", "ex/expected"},
      {{"--junit", "./ex/rules", "ex/"}, "ex/rules", "ex/rules"},
  };
  for (const auto& c : table) {
    const std::string before = Readfile(F(c.File));
    Runresult r = Run(c.Args);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "tavri-test: --junit `" + c.Args[1] + "' names a file that the run reads: `" +
                         c.Input + "'\n");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(Readfile(F(c.File)), before) << c.Args[1];
  }
}

// "-" is standard output, which then holds the JUnit document alone.
TEST_F(Grading, ReportOnStandardOutput) {
  Writefile(F("rules"), Binarytounary);
  Writefile(F("cases"), "(\"1\" => \"|\") (\"1\" => \"||\")");
  Runresult r = Run({"--junit", "-", "-c", "cases", "rules"});
  EXPECT_EQ(r.Out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites ", 0), 0u)
      << r.Out;
  EXPECT_EQ(r.Out.find("rules: 1 passed"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("<failure message=\"cases:1: case 2: expected |[|], got |[] after 2 steps "
                       "(first difference at position 1)\"/>"),
            std::string::npos)
      << r.Out;
  EXPECT_EQ(r.Out.substr(r.Out.size() - 14), "</testsuites>\n");
  EXPECT_EQ(r.Status, 1);
}

// A run that ends for a fault of the set-up leaves no report, not even the
// last run's, which would be taken for its own.
TEST_F(Grading, SetupFaultLeavesNoReport) {
  Writefile(F("rules"), Binarytounary);
  Writefile(F("bad"), "(\"1\" =>");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--junit", "report.xml", "-c", "bad", "rules"},
        std::vector<std::string>{"--junit", "report.xml", "-c", "missing", "rules"},
        std::vector<std::string>{"--junit", "report.xml", "-c", "/dev/null", "rules"}}) {
    Writefile(F("report.xml"), "<testsuites/>\n");
    Runresult r = Run(args);
    EXPECT_EQ(r.Status, 2) << args[3];
    EXPECT_FALSE(Fileexists(F("report.xml"))) << args[3];
  }
}

// 0: every case passed; 1: a case failed or a rule file was refused; 2:
// the set-up is at fault. Nothing else.
TEST_F(Grading, StatusSaysWhoseFault) {
  Writefile(F("rules"), Binarytounary);
  Writefile(F("broken"), "(\"1\" => ");
  Writefile(F("cases"), "(\"1\" => \"|\")");
  Writefile(F("wrong"), "(\"1\" => \"||\")");
  Writefile(F("comments"), "-- no case yet\n-/ none /-\n");
  std::filesystem::create_directories(F("folder"));
  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string Err;  // the start of standard error
  } table[] = {
      {{"-c", "cases", "rules"}, 0, ""},
      {{"-c", "wrong", "rules"}, 1, ""},
      {{"-c", "cases", "rules", "broken"}, 1, ""},
      {{"-c", "cases", "missing"}, 1, ""},
      {{"-c", "cases", "folder"}, 1, ""},
      {{"-c", "cases", "/dev/null"}, 1, ""},
      {{"-c", "cases", "-l"}, 2, "tavri-test: option `-l' needs a value"},
      {{"-c", "/dev/null", "rules"}, 2, "tavri-test: cases file `/dev/null' holds no case\n"},
      {{"-c", "comments", "rules"}, 2, "tavri-test: cases file `comments' holds no case\n"},
      {{"-c", "broken", "rules"}, 2, "broken:1:9: error: "},
      {{"-c", "missing", "rules"}, 2, "tavri-test: cannot open file `missing' for reading"},
      {{"--junit", "/dev/full", "-c", "cases", "rules"},
       2,
       "tavri-test: error when writing to file `/dev/full'"},
      {{"--junit", "folder", "-c", "cases", "rules"},
       2,
       "tavri-test: cannot open directory `folder'"},
      {{"folder"}, 2, "tavri-test: cannot open file `folder/input' for reading"},
  };
  for (const auto& c : table) {
    Runresult r = Run(c.Args);
    EXPECT_EQ(r.Status, c.Status) << c.Args[1] << " " << c.Args.back();
    EXPECT_EQ(r.Err.substr(0, c.Err.size()), c.Err) << c.Args.back();
    if (c.Err.empty()) {
      EXPECT_EQ(r.Err, "") << c.Args.back();
    }
  }
}

// One rule for the length limit in tavri-test and tavri-trace: a step that
// ends the run ends it whatever its length, and a start word already too
// long gets no step.
TEST_F(Grading, LengthLimitAsTheTraceHasIt) {
  Writefile(F("grow"), "(\"a\" => \"bb\")");
  Writefile(F("cases"), "(\"a\" => \"bb\") (\"a\" => never)");
  Runresult r = Run({"-v", "--max-length", "1", "-c", "cases", "grow"});
  EXPECT_EQ(r.Out,
            "cases:1: case 1: passed (1 step)\n"
            "cases:1: case 2: expected no end, got bb after 1 step\n"
            "grow: 1 passed, 1 failed\n1 passed, 1 failed\n");
  Runresult t = testutil::Runtavritrace({"-w", "a", "-r", "grow", "-o", "-", "--max-length", "1"},
                                        Opt());
  EXPECT_EQ(t.Out, "bb");
  EXPECT_EQ(t.Status, 0);
  Writefile(F("shrink"), "(\"abc\" => \"a\")");
  Writefile(F("cases"), "(\"abc\" => \"a\")\n(\"x\" => \"x\")");
  r = Run({"--max-length", "2", "-c", "cases", "shrink"});
  EXPECT_EQ(r.Out,
            "cases:1: case 1: expected a[], stopped after 0 steps: the length limit, the word has "
            "3 characters: a[b]c (first difference at position 1)\n"
            "shrink: 1 passed, 1 failed\n1 passed, 1 failed\n");
  t = testutil::Runtavritrace({"-w", "abc", "-r", "shrink", "-o", "-", "--max-length", "2"}, Opt());
  EXPECT_EQ(t.Err, "stopped after 0 steps: the length limit, the word has 3 characters\n");
  EXPECT_EQ(t.Status, 5);
  // One character, one step.
  Writefile(F("cases"), "(\"a\" => \"bb\")");
  r = Run({"--max-length", "0", "-c", "cases", "grow"});
  EXPECT_EQ(r.Out,
            "cases:1: case 1: expected [b]b, stopped after 0 steps: the length limit, the word has "
            "1 character: [a] (first difference at position 0)\n"
            "grow: 0 passed, 1 failed\n0 passed, 1 failed\n");
}

// A loop names the rules that make it up, not those that led into it, by
// their places, at most eight of them; and the word that comes again.
TEST_F(Grading, LoopNamesItsRules) {
  Writefile(F("into"), "(\"x\" => \"a\")\n(\"a\" => \"b\")\n(\"b\" => \"a\")\n");
  Writefile(F("same"), "  (\"|\" => \"|\")");
  std::string ten;
  for (char c = 'a'; c < 'j'; ++c)
    ten += "(\"" + std::string(1, c) + "\" => \"" + std::string(1, static_cast<char>(c + 1)) +
           "\")\n";
  Writefile(F("ten"), ten + "(\"j\" => \"a\")\n");
  Writefile(F("cases"), "(\"x\" => never)\n(\"|\" => \"\")\n(\"a\" => \"z\")\n");
  Runresult r = Run({"-v", "-c", "cases", "into", "same", "ten"});
  EXPECT_EQ(
      r.Out,
      "cases:1: case 1: passed (stopped after 3 steps: the word after step 3 is the word "
      "after step 1, the run never ends)\n"
      "cases:2: case 2: expected [], got [|] after 0 steps (first difference at position 0)\n"
      "cases:3: case 3: expected z, stopped after 2 steps: the word after step 2 is the word "
      "after step 0, the run never ends: the rules at 2:1 and 3:1 turn a into itself\n"
      "into: 1 passed, 2 failed\n"
      "cases:1: case 1: expected no end, got x after 0 steps\n"
      "cases:2: case 2: expected the empty word, stopped after 1 step: the word after step 1 "
      "is the word after step 0, the run never ends: the rule at 1:3 turns | into itself\n"
      "cases:3: case 3: expected [z], got [a] after 0 steps (first difference at position 0)\n"
      "same: 0 passed, 3 failed\n"
      "cases:1: case 1: expected no end, got x after 0 steps\n"
      "cases:2: case 2: expected [], got [|] after 0 steps (first difference at position 0)\n"
      "cases:3: case 3: expected z, stopped after 10 steps: the word after step 10 is the "
      "word after step 0, the run never ends: the rules at 1:1, 2:1, 3:1, 4:1, 5:1, 6:1, "
      "7:1, 8:1 and 2 more turn a into itself\n"
      "ten: 0 passed, 3 failed\n"
      "1 passed, 8 failed\n");
  EXPECT_EQ(r.Status, 1);
}

// The JSON record of a case carries what the run left: its length and the
// word, whole up to 1024 bytes and otherwise 256 bytes on each side of the
// first difference (the end of a word that is the one expected); the limit
// that stopped it; a loop's rules.
TEST_F(Grading, JsonCarriesTheWord) {
  Writefile(F("rules"),
            "(\"x\" => \"z\")\n(\"q\" => \"qq\")\n(\"b\" => \"c\")\n(\"c\" => \"b\")\n");
  const std::string a1500(1500, 'a'), a500(500, 'a');
  Writefile(F("cases"),
            "(name \"long\" \"" + a1500 + "x" + a500 + "\" => \"" + a1500 + "y" + a500 +
                "\")\n(\"x\" => \"z\")\n(steps 3 \"q\" => \"q\")\n(\"b\" => never)\n(\"" + a1500 +
                "\" => \"" + a1500 + "\")\n");
  Runresult r = Run({"--json", "-c", "cases", "rules"});
  const std::string head = "{\"rules\":\"rules\",\"file\":\"cases\",\"line\":";
  const std::vector<std::string> records = {
      ",\"end\":\"ended\",\"steps\":1,\"length\":2001,\"wordfrom\":1244,\"wordpart\":\"" +
          std::string(256, 'a') + "z" + std::string(255, 'a') + "\",\"difference\":1500,",
      head +
          "2,\"name\":\"2\",\"input\":\"x\",\"passed\":true,\"expect\":\"word\",\"expected\":\"z\","
          "\"end\":\"ended\",\"steps\":1,\"length\":1,\"word\":\"z\"}\n",
      head +
          "3,\"name\":\"3\",\"input\":\"q\",\"steplimit\":3,\"passed\":false,\"expect\":\"word\","
          "\"expected\":\"q\",\"end\":\"limit\",\"steps\":3,\"limit\":3,\"length\":4,"
          "\"word\":\"qqqq\",\"difference\":1,"
          "\"message\":\"cases:3: case 3: expected q[], stopped after 3 steps: the step limit, the "
          "word has 4 characters: q[q]qq (first difference at position 1)\"}\n",
      head +
          "4,\"name\":\"4\",\"input\":\"b\",\"passed\":true,\"expect\":\"never\",\"end\":\"loop\","
          "\"steps\":2,\"loopfrom\":0,\"looprulecount\":2,\"looprules\":[\"3:1\",\"4:1\"],"
          "\"length\":1,\"word\":\"b\"}\n",
      // A long word that is the one expected: the part around its end.
      "\"end\":\"ended\",\"steps\":0,\"length\":1500,\"wordfrom\":1244,\"wordpart\":\"" +
          std::string(256, 'a') + "\"}\n",
      "{\"rules\":\"rules\",\"passed\":3,\"failed\":2}\n{\"passed\":3,\"failed\":2}\n",
  };
  size_t at = 0;
  for (const std::string& part : records) {
    const size_t found = r.Out.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << "\nin\n" << r.Out;
    if (found != std::string::npos) at = found + part.size();
  }
  EXPECT_EQ(r.Status, 1);
}

// A case that uses up its CPU time, or the memory of its process, is
// reported as such, and the next case runs.
TEST_F(Grading, TimeAndMemoryLimits) {
  Writefile(F("rules"), Reversal);
  Writefile(F("cases"), Longcase() + "(\"ab\" => \"ba\")\n");
  Runresult r = Run({"--json", "--time-limit", "1", "-c", "cases", "rules"});
  EXPECT_NE(r.Out.find("\"passed\":false,\"expect\":\"word\",\"expected\":\""), std::string::npos);
  EXPECT_NE(r.Out.find("\",\"end\":\"time\",\"steps\":0,\"limit\":1,\"message\":\"cases:1: case 1: "
                       "expected "),
            std::string::npos)
      << r.Out.substr(0, 200);
  EXPECT_NE(r.Out.find("..., stopped at the time limit: 1 second of CPU\"}\n"), std::string::npos);
  EXPECT_NE(r.Out.find("{\"passed\":1,\"failed\":1}\n"), std::string::npos);
  EXPECT_EQ(r.Status, 1);
#ifdef TAVRI_SANITIZE
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  Writefile(F("grow"), "(\"a\" => \"aa\")\n(\"b\" => \"c\")\n");
  Writefile(F("cases"),
            "(steps 100000000000 \"a\" => never)\n(\"b\" => \"c\")\n(steps 5 \"a\" => \"aa\")\n");
  r = Run({"--max-memory", "200M", "--max-length", "100000000000", "-c", "cases", "grow"});
  EXPECT_EQ(r.Out,
            "cases:1: case 1: expected no end, stopped at the memory limit: 200 MiB\n"
            "cases:3: case 3: expected aa[], stopped after 5 steps: the step limit, the word has 6 "
            "characters: aa[a]aaa (first difference at position 2)\n"
            "grow: 1 passed, 2 failed\n1 passed, 2 failed\n");
  EXPECT_EQ(r.Status, 1);
}

const char Timecheck[] =
    "import sys, xml.etree.ElementTree as E\n"
    "root = E.parse(sys.argv[1]).getroot()\n"
    "suites = list(root)\n"
    "cases = [c for s in suites for c in s]\n"
    "t = lambda e: float(e.get('time'))\n"
    "print(len(suites), len(cases), all(t(c) >= 0 for c in cases))\n"
    "print(all(abs(t(s) - sum(t(c) for c in s)) <= 0.001 * len(s) for s in suites))\n"
    "print(abs(t(root) - sum(t(s) for s in suites)) <= 0.001 * len(suites))\n"
    "print(t(suites[0][1]) > 0.05)\n";

// Each test case and suite of the JUnit report has the CPU time it took.
TEST_F(Grading, JunitHasTimes) {
  const char* py = PYTHON3_PROGRAM;
  if (py[0] == '\0') GTEST_SKIP() << "python3 is not installed";
  Writefile(F("rules"), Reversal);
  // A case long enough to take a measurable time: the sanitizers' checks of
  // every step read the whole word, so a shorter word does it there.
#ifdef TAVRI_SANITIZE
  const std::string w = Mixedword(300);
#else
  const std::string w = Mixedword(5000);
#endif
  Writefile(F("cases"), "(\"ab\" => \"ba\")\n(\"" + w + "\" => \"" +
                            std::string(w.rbegin(), w.rend()) + "\")\n(\"\" => \"\")\n");
  Writefile(F("bad"), "(");
  Runresult r = Run({"--junit", "report.xml", "-c", "cases", "rules", "bad"});
  EXPECT_EQ(r.Status, 1);
  Runresult p = Python(Timecheck, F("report.xml"));
  EXPECT_EQ(p.Err, "");
  EXPECT_EQ(p.Out, "2 6 True\nTrue\nTrue\nTrue\n");
}

// --utf8 shows UTF-8 as the characters it encodes, in names and words, as
// in the other companions; by default as the locale says.
TEST_F(Grading, Utf8AsInTheOtherCompanions) {
  Writefile(F("rules"), "(\"e\" => \"\xc3\xa9\")");
  Writefile(F("cases"), "(name \"caf\xc3\xa9\" \"cafe\" => \"cafe\")");
  const std::string shown =
      "cases:1: case caf\xc3\xa9: expected caf[e], got caf[\xc3\xa9] after 1 step (first "
      "difference at position 3)\n";
  const std::string coded =
      "cases:1: case caf#195#169: expected caf[e], got caf[#195]#169 after 1 step (first "
      "difference at position 3)\n";
  Runresult r = Run({"--utf8", "-c", "cases", "rules"});
  EXPECT_EQ(r.Out.substr(0, r.Out.find('\n') + 1), shown);
  r = Run({"-c", "cases", "rules"});
  EXPECT_EQ(r.Out.substr(0, r.Out.find('\n') + 1), coded);
  Runoptions o = Opt();
  o.Locale = "C.UTF-8";
  r = testutil::Runtavritest({"-c", "cases", "rules"}, o);
  EXPECT_EQ(r.Out.substr(0, r.Out.find('\n') + 1), shown);
  r = testutil::Runtavritest({"--no-utf8", "-c", "cases", "rules"}, o);
  EXPECT_EQ(r.Out.substr(0, r.Out.find('\n') + 1), coded);
  // A difference within a character marks the whole character.
  Writefile(F("cases"), "(\"cafe\" => \"caf\xc3\xa8\")");
  r = Run({"--utf8", "-c", "cases", "rules"});
  EXPECT_EQ(r.Out.substr(0, r.Out.find('\n') + 1),
            "cases:1: case 1: expected caf[\xc3\xa8], got caf[\xc3\xa9] after 1 step (first "
            "difference at position 4)\n");
  r = Run({"-c", "cases", "rules"});
  EXPECT_EQ(r.Out.substr(0, r.Out.find('\n') + 1),
            "cases:1: case 1: expected caf#195[#168], got caf#195[#169] after 1 step (first "
            "difference at position 4)\n");
}

// The values of the new options are read as the others are.
TEST_F(Grading, LimitArguments) {
  Writefile(F("rules"), Binarytounary);
  Writefile(F("cases"), "(\"1\" => \"|\")");
  const struct {
    std::vector<std::string> Args;
    std::string Err;
  } table[] = {
      {{"--time-limit", "0"}, "tavri-test: --time-limit needs at least 1\n"},
      {{"--time-limit", "1.5"},
       "tavri-test: --time-limit needs a whole number of 0 or more, not "
       "`1.5'\n"},
      {{"--max-memory", "0M"}, "tavri-test: --max-memory needs at least 1\n"},
      {{"--max-memory", "12T"},
       "tavri-test: --max-memory needs a size: decimal digits, K, M or G "
       "after them if any, not `12T'\n"},
      {{"--max-memory", "M"},
       "tavri-test: --max-memory needs a size: decimal digits, K, M or G "
       "after them if any, not `M'\n"},
      {{"--max-memory", "17179869184G"},
       "tavri-test: --max-memory needs a size: decimal digits, "
       "K, M or G after them if any, not `17179869184G'\n"},
  };
  for (const auto& c : table) {
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {"-c", "cases", "rules"});
    Runresult r = Run(args);
    EXPECT_EQ(r.Err, c.Err);
    EXPECT_EQ(r.Status, 2) << c.Args[1];
  }
  std::vector<std::string> args = {"--time-limit", "5", "-c", "cases", "rules"};
#ifndef TAVRI_SANITIZE  // the sanitizers need more address space than that
  args.insert(args.begin(), {"--max-memory", "1G"});
#endif
  Runresult r = Run(args);
  EXPECT_EQ(r.Out, "rules: 1 passed, 0 failed\n1 passed, 0 failed\n");
  EXPECT_EQ(r.Status, 0);
}

}  // namespace
