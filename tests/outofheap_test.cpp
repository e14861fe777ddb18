// Runs of the built programs short of memory: each ends with the heap's one
// report (error #853, status 42; tavri-test's status of the set-up's fault,
// 2), whichever allocation fails; and tavri-lint
// on a rule with a long left side keeps to a small multiple of the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

class Outofheap : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef TAVRI_SANITIZE
    GTEST_SKIP() << "the sanitizers reserve address ranges larger than any limit here";
#endif
  }
  testutil::Tempdir dir_;
};

// The files are written a piece at a time: a test process that grew by
// tens of megabytes would pass its size on to the peaks of later runs
// (a forked child starts as large as its parent).
void Writelongsiderule(const std::string& path, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string piece(65536, 'a');
  std::fputs("(\"", f);
  for (size_t left = size; left > 0;) {
    const size_t n = left < piece.size() ? left : piece.size();
    std::fwrite(piece.data(), 1, n, f);
    left -= n;
  }
  std::fputs("\" => \"b\")\n", f);
  ASSERT_EQ(std::fclose(f), 0);
}

void Writemanyrules(const std::string& path, int cnt) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < cnt; ++i) std::fprintf(f, "(\"a%d\" => \"b\")\n", i);
  ASSERT_EQ(std::fclose(f), 0);
}

// Runs program with args under a limit of kilobytes of address space.
testutil::Runresult Rununderlimit(const std::string& program, long kilobytes,
                                  const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> shargs = {
      "-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\"", program};
  shargs.insert(shargs.end(), args.begin(), args.end());
  testutil::Runoptions o = testutil::Runin(dir);
  o.Argv0 = "sh";
  return testutil::Runprogram("/bin/sh", shargs, o);
}

TEST_F(Outofheap, EveryProgramEndsWithTheOneReport) {
  const std::string longside = dir_.File("longside.rules");
  const std::string many = dir_.File("many.rules");
  const std::string word = dir_.File("word");
  Writelongsiderule(longside, 20000000);
  Writemanyrules(many, 1000000);
  testutil::Writefile(word, "aab");
  struct Case {
    std::string Program;
    long Kilobytes;
    std::vector<std::string> Args;
  } cases[] = {
      // The lint's containers run out here, the rule parser's storage there.
      {TAVRI_LINT_BINARY, 200000, {many}},
      {TAVRI_LINT_BINARY, 30000, {longside}},
      {TAVRI_BINARY, 30000, {"-i", word, "-r", longside, "-o", "-"}},
      {TAVRI_TRACE_BINARY, 30000, {"-w", "aab", "-r", longside}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Program + " " + c.Args.back());
    testutil::Runresult r = Rununderlimit(c.Program, c.Kilobytes, c.Args, dir_.Path());
    EXPECT_EQ(r.Status, 42);
    // One line: "<name>: out of heap when allocating N bytes (error #853 at X)".
    const size_t at = r.Err.find(": out of heap when allocating ");
    EXPECT_NE(at, std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(" bytes (error #853 at "), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
    EXPECT_EQ(r.Err.back(), '\n');
  }
}

// tavri-test itself short of memory, reading a cases file with a long
// word: the same one report, and the status of a fault of the set-up.
TEST_F(Outofheap, TavritestEndsAsAFaultOfTheSetup) {
  const std::string cases = dir_.File("cases");
  Writelongsiderule(cases, 20000000);
  testutil::Writefile(dir_.File("rules"), "(\"a\" => \"b\")");
  testutil::Runresult r = Rununderlimit(TAVRI_TEST_BINARY, 30000, {"-c", cases, dir_.File("rules")},
                                        dir_.Path());
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find(": out of heap when allocating 20000001 bytes (error #853 at "),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
  EXPECT_EQ(r.Out, "");
}

// The lint's index of left sides holds only those that can occur in a
// later one: a single rule with a side of 20 MB takes no index of its size.
TEST_F(Outofheap, LintOnOneLongSideKeepsToTheFileSize) {
  const std::string longside = dir_.File("longside.rules");
  Writelongsiderule(longside, 20000000);
  testutil::Runresult r = testutil::Runlint({longside}, testutil::Runin(dir_.Path()));
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  // The text and the parsed side take 40 MB; the index once took 260 more.
  EXPECT_LT(r.Maxrsskb, 3 * 20000);
}

}  // namespace
