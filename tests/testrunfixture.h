// The fixture of the runs of the built tavri-test: a fresh folder each
// test, its files, and runs of the program there under the name
// tavri-test; also a program started to run on while the test looks at
// it, and the processes whose parent it is.
#ifndef TAVRI_TESTS_TESTRUNFIXTURE_H_
#define TAVRI_TESTS_TESTRUNFIXTURE_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace testutil {

class Testrunfixture : public ::testing::Test {
 protected:
  Tempdir dir_;
  Runoptions Opt() const {
    Runoptions o = Runin(dir_.Path());
    o.Argv0 = "tavri-test";
    return o;
  }
  std::string F(const std::string& name) const { return dir_.File(name); }
  Runresult Run(const std::vector<std::string>& args) { return Runtavritest(args, Opt()); }
  // Runs python3 on a script with the file as its argument.
  Runresult Python(const std::string& script, const std::string& file) {
    Writefile(F("check.py"), script);
    Runoptions o = Opt();
    o.Argv0 = "python3";
    return Runprogram(PYTHON3_PROGRAM, {F("check.py"), file}, o);
  }
};

// Starts the built tavri-test with args in dir, its output going nowhere;
// returns its process, which the caller waits for.
pid_t Starttavritest(const std::vector<std::string>& args, const std::string& dir);

// The processes whose parent is pid, from /proc; none where there is no
// /proc.
std::vector<pid_t> Childrenof(pid_t pid);

// Whether process pid still runs (it is there and no zombie).
bool Isrunning(pid_t pid);

}  // namespace testutil

#endif  // TAVRI_TESTS_TESTRUNFIXTURE_H_
