/*
 * Drives the byte files directly, without the program around them: a file is initialised, bound to
 * a name, opened with Reset or Rewrite, moved in blocks, closed and released. The calls return no
 * status. They leave an error number in the global driver::InOutRes, with the file concerned and
 * the system's reason beside it, so a test sets the number back to 0 after an expected failure
 * before it goes on. Paths that end the process or restrict it run in a child process as death
 * tests.
 */
#include "files/bytefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "driver/diagnostics.h"
#include "testutil.h"

namespace {

using files::Fdr;

class Bytefile : public ::testing::Test {
 protected:
  void SetUp() override {
    testutil::Resetall();
    driver::InOutRes = 0;
  }
  // A test that stops at a failed ASSERT never gets to its DoneFDR, so files still open are closed
  // here, and an error from that is dropped.
  void TearDown() override {
    files::Closeallfiles();
    driver::InOutRes = 0;
  }
  // A null pointer means that the report shows no reason. It is turned into "(none)" because a
  // string cannot be made from null.
  std::string Reason() const {
    return driver::InOutResCErrorString ? driver::InOutResCErrorString : "(none)";
  }
  // Gives the detail as a report would show it: a file name is quoted after the word file, other
  // text, such as the path of a directory in a 401, stands as it is.
  std::string Detail() const {
    const driver::Iodetail& d = driver::InOutResString;
    std::string s(d.Ptr ? d.Ptr : "", d.Len);
    return d.Isfile ? "file `" + s + "'" : s;
  }
  // Returns void because ASSERT_EQ requires it. A failure leaves Bind, not the test that called
  // it.
  void Bind(Fdr& f, const std::string& name) {
    files::InitFDR(f, "Testfile", 1);
    files::Assign(f, name.data(), name.size());
    ASSERT_EQ(driver::InOutRes, 0);  // binding never fails
  }
  testutil::Tempdir dir_;
};

TEST_F(Bytefile, ReadsBlocksUntilTheEnd) {
  std::string data(3 * 7 + 5, 'x');
  // The bytes 0 to 25 are all different and include line feed and carriage return, so a lost,
  // moved or translated byte would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i);
  testutil::Writefile(dir_.File("f"), data);
  Fdr f;
  Bind(f, dir_.File("f"));
  files::Reset(f);
  ASSERT_EQ(driver::InOutRes, 0);
  char buf[7];
  uint32_t got = 0;
  std::string back;
  files::BlockRead(f, buf, 3, got);
  back.append(buf, got);
  EXPECT_EQ(files::GetSize(f), 26);  // the position is kept
  // 3 bytes are read already; three full blocks bring that to 24 of 26, so the next read gets 2. A
  // short count is no error, and the end shows as a count of 0.
  for (int i = 0; i < 3; ++i) {
    files::BlockRead(f, buf, 7, got);
    back.append(buf, got);
    EXPECT_EQ(got, 7u);
  }
  files::BlockRead(f, buf, 7, got);
  EXPECT_EQ(got, 2u);
  back.append(buf, got);
  EXPECT_EQ(back, data);
  files::BlockRead(f, buf, 7, got);
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(f.Iseof);
  files::Close(f);
  EXPECT_EQ(f.Handle, -1);
  files::DoneFDR(f);
  EXPECT_EQ(driver::InOutRes, 0);
}

TEST_F(Bytefile, EmptyFile) {
  testutil::Writefile(dir_.File("e"), "");
  Fdr f;
  Bind(f, dir_.File("e"));
  files::Reset(f);
  EXPECT_EQ(files::GetSize(f), 0);
  // Starts at 1 so that the 0 must come from BlockRead.
  uint32_t got = 1;
  char c;
  files::BlockRead(f, &c, 1, got);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(driver::InOutRes, 0);
  files::DoneFDR(f);
}

// The root must keep one slash: stripped bare it would become the empty name, which stands for a
// standard stream.
TEST_F(Bytefile, BindingStripsTrailingSlashes) {
  struct Case {
    const char* Name;
    const char* Bound;
  } cases[] = {{"a/", "a"}, {"a///", "a"}, {"/", "/"},    {"///", "/"},
               {"", ""},    {"-", "-"},    {"a/b", "a/b"}};
  for (const Case& c : cases) {
    Fdr f;
    Bind(f, c.Name);
    EXPECT_EQ(std::string(f.BoundName, f.Boundlen), c.Bound) << c.Name;
    files::DoneFDR(f);
  }
}

TEST_F(Bytefile, OpenFailures) {
  Fdr f;
  Bind(f, dir_.File("missing"));
  files::Reset(f);
  EXPECT_EQ(driver::InOutRes, 442);
  EXPECT_EQ(Detail(), "file `" + dir_.File("missing") + "'");
  EXPECT_EQ(Reason(), std::strerror(ENOENT));
  files::DoneFDR(f);

  // The number still holds 442 from the failed Reset, and Bind requires 0.
  driver::InOutRes = 0;
  Bind(f, dir_.File("no/such"));
  files::Rewrite(f);
  EXPECT_EQ(driver::InOutRes, 443);
  EXPECT_EQ(Reason(), std::strerror(ENOENT));
  files::DoneFDR(f);

  for (const std::string& name : {dir_.Path(), dir_.Path() + "/"}) {
    driver::InOutRes = 0;
    Bind(f, name);
    files::Reset(f);
    EXPECT_EQ(driver::InOutRes, 401);
    EXPECT_EQ(Detail(), dir_.Path());
    EXPECT_EQ(Reason(), "(none)");
    driver::InOutRes = 0;
    // The same binding is opened again for writing: a directory gives 401 either way, not 442 or
    // 443.
    files::Rewrite(f);
    EXPECT_EQ(driver::InOutRes, 401);
    files::DoneFDR(f);
  }
}

TEST_F(Bytefile, StandardStreamsStayOpen) {
  Fdr f;
  Bind(f, "-");
  files::Rewrite(f);
  EXPECT_EQ(f.Handle, 1);
  EXPECT_FALSE(f.CloseFlag);
  // Writes no bytes, so nothing gets into the output of the test run.
  files::BlockWrite(f, "", 0);
  files::Close(f);
  files::DoneFDR(f);
  EXPECT_EQ(driver::InOutRes, 0);
  EXPECT_NE(::fcntl(1, F_GETFD), -1) << "standard output was closed";
}

TEST_F(Bytefile, SizeOfAPipeFails) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  // Standard input of the test process itself is replaced by the pipe, so a copy is kept to put
  // back. The checks after this use EXPECT, which lets a failed one still reach the lines that
  // restore it.
  int saved = ::dup(0);
  ::dup2(p[0], 0);
  Fdr f;
  Bind(f, "");
  files::Reset(f);
  files::GetSize(f);
  EXPECT_EQ(driver::InOutRes, 446);
  EXPECT_EQ(Detail(), "file `'");
  EXPECT_EQ(Reason(), std::strerror(ESPIPE));
  files::DoneFDR(f);
  ::dup2(saved, 0);
  ::close(saved);
  ::close(p[0]);
  ::close(p[1]);
}

TEST_F(Bytefile, WriteFailures) {
  Fdr f;
  Bind(f, "/dev/full");
  files::Rewrite(f);
  ASSERT_EQ(driver::InOutRes, 0);
  files::BlockWrite(f, "abc", 3);
  EXPECT_EQ(driver::InOutRes, 466);
  EXPECT_EQ(Reason(), "(none)");  // no space left: no reason shown
  files::DoneFDR(f);
}

// Writes 16 bytes to path under a file size limit of 10 bytes.
void Writeunderlimit(const std::string& path) {
  ::signal(SIGXFSZ, SIG_IGN);
  // With 10 bytes allowed, a write of 16 stores 10 and the next one fails. Ignoring SIGXFSZ lets
  // that failure come back as an error where the signal would end the process.
  struct rlimit lim;
  lim.rlim_cur = lim.rlim_max = 10;
  ::setrlimit(RLIMIT_FSIZE, &lim);
  Fdr f;
  files::InitFDR(f, "Outputfile", 1);
  files::Assign(f, path.data(), path.size());
  files::Rewrite(f);
  files::BlockWrite(f, "0123456789abcdef", 16);
  // The standard error of a death test is itself under the limit, so the
  // child reports through its status.
  bool as_expected = driver::InOutRes == driver::Errwritepart &&
                     driver::InOutResCErrorString == nullptr &&
                     std::string(driver::InOutResString.Ptr, driver::InOutResString.Len) == path;
  std::_Exit(as_expected ? 0 : 1);
}

// A file size limit stops a write part way: 467, the part written stays.
TEST_F(Bytefile, PartialWriteGives467) {
  std::string path = dir_.File("limited");
  // The lowered hard limit cannot be raised again without privileges, so it is set in a child. The
  // parent then reads what the child left in the file.
  EXPECT_EXIT(Writeunderlimit(path), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(testutil::Readfile(path), "0123456789");
}

TEST_F(Bytefile, OutOfHeapReport) {
  // The program name before the colon is empty in this process. The size is above 4294967295, so
  // it must be kept and printed in 64 bits.
  EXPECT_EXIT(driver::Reportoutofheap(123456789012ull), ::testing::ExitedWithCode(42),
              "^: out of heap when allocating 123456789012 bytes \\(error #853 at [0-9a-f]+\\)\n$");
}

TEST_F(Bytefile, FailedMessageWriteIsARunTimeError) {
  // The message would have ended the process with 17; that it cannot be written changes the status
  // to 42. The second check shows 17 when the write succeeds.
  EXPECT_EXIT(
      {
        ::close(2);
        driver::Haltwithmessage("some message, halting", 17);
      },
      ::testing::ExitedWithCode(42), "");
  EXPECT_EXIT(driver::Haltwithmessage("some message, halting", 17), ::testing::ExitedWithCode(17),
              "^some message, halting\n$");
}

}  // namespace
