// tavri-lint reports an error exactly when tavri's rule phase refuses the
// text (status 16, 17 or 18), at the offset tavri names and for the
// priority it names: on random rule texts, with and without sorting and
// checking, and on the example rule files, which must be clean.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "driver/settings.h"
#include "lint/diaglist.h"
#include "lint/parsewatch.h"
#include "lintfixture.h"
#include "rules/ruleparser.h"

namespace {

struct Phaseresult {
  int Status;       // 0, 16, 17, 18; or 128 + a signal
  std::string Err;  // what it wrote to standard error
};

// tavri's rule phase on the file at path, in a child process.
Phaseresult Runrulephase(const std::string& path, bool sort, bool check) {
  int errpipe[2];
  // A failed pipe comes back as status -1, which is none of 0, 16, 17 and 18, so Compare reports
  // it.
  if (::pipe(errpipe) != 0) return {-1, "pipe"};
  // A refusal ends the process that runs Readrulefile, with the status collected below. The child
  // also keeps its changes to driver::Settings away from the lint run in this process.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(errpipe[0]);
    ::dup2(errpipe[1], 2);
    driver::Settings.Rulefilename = {path.c_str(), path.size()};
    driver::Settings.Issort = sort;
    driver::Settings.Ischeck = check;
    rules::Readrulefile();
    // Readrulefile returned, so the text was accepted. _Exit leaves out exit handlers and the
    // flush of stdio buffers copied by fork, so the child cannot print the test program's pending
    // output a second time.
    std::_Exit(0);
  }
  ::close(errpipe[1]);
  Phaseresult res{0, ""};
  char buf[4096];
  // End of file comes only when no write end is open, which is why the parent has closed its own.
  // Reading before waitpid matters: a child with more to say than the pipe holds would block and
  // never exit.
  ssize_t n;
  while ((n = ::read(errpipe[0], buf, sizeof buf)) > 0) res.Err.append(buf, static_cast<size_t>(n));
  ::close(errpipe[0]);
  int st;
  ::waitpid(pid, &st, 0);
  // A crash cannot pass for a refusal: signal 11 gives 139.
  res.Status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return res;
}

// The number after marker in text, or -1.
int64_t Numberafter(const std::string& text, const std::string& marker) {
  size_t at = text.find(marker);
  if (at == std::string::npos) return -1;
  // stoll stops at the first character that is no digit, so "offset 34, halting" gives 34. It
  // throws if no number follows the marker.
  return std::stoll(text.substr(at + marker.size()));
}

// Checks text both ways and compares; returns the tavri status.
int Compare(const std::string& text, const std::string& path, bool sort, bool check) {
  testutil::Writefile(path, text);
  Phaseresult tavri = Runrulephase(path, sort, check);
  testutil::Lintoptions o;
  o.Issort = sort;
  o.Ischeck = check;
  // Lintoutput resets the lint state first but leaves lint::Diaglist and lint::Parsed filled, and
  // the checks below read them.
  std::string out = testutil::Lintoutput(text, o);
  const std::string what = testutil::Escape(text) + (sort ? "" : " -ns") + (check ? "" : " -nc");
  EXPECT_TRUE(tavri.Status == 0 || tavri.Status == 16 || tavri.Status == 17 || tavri.Status == 18)
      << tavri.Status << " for " << what;
  bool refused = tavri.Status == 16 || tavri.Status == 17 || tavri.Status == 18;
  EXPECT_EQ(lint::Haserror(), refused) << what << "\n" << out << tavri.Err;

  if (tavri.Status == 16) {
    int64_t offset = Numberafter(tavri.Err, " at offset ");
    EXPECT_EQ(lint::Parsed.Stop.Position, static_cast<uint64_t>(offset)) << what;
    size_t errors = 0;
    for (const lint::Diagnostic& d : lint::Diaglist) {
      if (d.Level != lint::Severity::Error) continue;
      ++errors;
      // tavri counts the byte it stops at from 1, while Ofs counts from 0: a wrong byte at Ofs 33
      // is offset 34.
      EXPECT_EQ(d.Ofs + 1, static_cast<uint64_t>(offset)) << what;
    }
    EXPECT_EQ(errors, 1u) << what;
  } else if (tavri.Status == 17) {
    EXPECT_NE(out.find("the first rule to be tried has an empty left side"), std::string::npos)
        << what << "\n"
        << out;
  } else if (tavri.Status == 18) {
    int64_t prio = Numberafter(tavri.Err, "owns priority ");
    // The colon ends the number, so priority 2 is not found in "owns priority 21:".
    EXPECT_NE(out.find("owns priority " + std::to_string(prio) + ":"), std::string::npos)
        << what << "\n"
        << out;
  }
  return tavri.Status;
}

std::string Randomtext(std::mt19937& rng) {
  // Repeated entries weight the draw: rules with no header and rules with an empty left side come
  // up more often.
  const char* heads[] = {"",       "",   "", "p0 ", "p1 ", "p2", "$", "p1$ ", "p4294967295 ",
                         "-- h\n", "p00"};
  const char* lefts[] = {"\"\"", "\"\"",      "\"a\"",   "\"b\"", "\"ab\"",           "\"ba\"",
                         "#97",  "\"a\" #98", "\"aab\"", "#0",    "\"a\" -/c/- \"b\""};
  const char* rights[] = {"\"\"", "\"x\"", "#120", "\"a\" \"b\""};
  const char* gaps[] = {"", "\n", " ", "-- c\n", "-/ c /-", "\r\n", "[ \"a\" => \"z\" )", "\r"};
  const char* edits[] = {"(", ")",  "[", "]",  "\"", "#", "$", "p",  "P",  "-",     "/", "=",
                         ">", "=>", " ", "\n", "0",  "9", "x", "-/", "--", "\"a\"", "#1"};
  std::string t;
  size_t rulecnt = rng() % 7;
  for (size_t k = 0; k < rulecnt; ++k) {
    t += gaps[rng() % (sizeof gaps / sizeof gaps[0])];
    t += "(";
    t += heads[rng() % (sizeof heads / sizeof heads[0])];
    t += lefts[rng() % (sizeof lefts / sizeof lefts[0])];
    t += rng() % 2 ? " => " : "=>";
    t += rights[rng() % (sizeof rights / sizeof rights[0])];
    t += ")";
  }
  size_t editcnt = rng() % 2 ? 0 : 1 + rng() % 3;
  for (size_t e = 0; e < editcnt; ++e) {
    // The + 1 lets an edit land at the end and keeps the modulus above zero for an empty text.
    size_t at = rng() % (t.size() + 1);
    std::string piece = edits[rng() % (sizeof edits / sizeof edits[0])];
    if (rng() % 3 == 0 && at < t.size()) t.erase(at, 1 + rng() % 3);
    else t.insert(at, piece);
  }
  if (rng() % 6 == 0) t.resize(rng() % (t.size() + 1));
  return t;
}

class Lintcorpus : public ::testing::Test {
 protected:
  void SetUp() override { testutil::Resetlintstate(); }
  void TearDown() override { testutil::Resetlintstate(); }
  testutil::Tempdir dir_;
};

TEST_F(Lintcorpus, RandomTexts) {
  std::mt19937 rng(2026);
  const std::string path = dir_.File("rules");
  int seen[4] = {0, 0, 0, 0};  // statuses 0, 16, 17, 18
  for (int i = 0; i < 1000; ++i) {
    std::string text = Randomtext(rng);
    // i % 4 of 1 gives -ns and 2 gives -nc; 0 and 3 leave both on, and the two are never off
    // together.
    bool sort = i % 4 != 1;
    bool check = i % 4 != 2;
    int st = Compare(text, path, sort, check);
    if (st == 0) ++seen[0];
    if (st >= 16 && st <= 18) ++seen[st - 15];
    if (HasFailure()) break;
  }
  // The corpus reaches every outcome often enough to mean something.
  for (int k = 0; k < 4; ++k) EXPECT_GE(seen[k], 40) << "outcome " << k;
  std::printf("outcomes: %d clean, %d status 16, %d status 17, %d status 18\n", seen[0], seen[1],
              seen[2], seen[3]);
}

TEST_F(Lintcorpus, ExamplesAreClean) {
  size_t cnt = 0;
  for (const auto& e : std::filesystem::directory_iterator(TAVRI_EXAMPLES)) {
    std::string path = e.path().string() + "/rules";
    if (!testutil::Fileexists(path)) continue;
    std::string text = testutil::Readfile(path);
    EXPECT_EQ(Compare(text, dir_.File("rules"), true, true), 0) << path;
    // Compare only rules out errors; the empty output rules out warnings too.
    EXPECT_EQ(testutil::Lintoutput(text), "") << path;
    ++cnt;
  }
  // Without a least count, a directory holding no rules files would pass.
  EXPECT_GE(cnt, 9u);
}

}  // namespace
