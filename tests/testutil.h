// Helpers shared by the tests: temporary directories, whole files, runs of
// the built binary, and a reset of all process-wide state.
#ifndef TAVRI_TESTS_TESTUTIL_H_
#define TAVRI_TESTS_TESTUTIL_H_

#include <string>
#include <vector>

namespace testutil {

// A fresh directory, removed with its contents when the object goes.
class Tempdir {
 public:
  Tempdir();
  ~Tempdir();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void Writefile(const std::string& path, const std::string& bytes);
std::string Readfile(const std::string& path);
bool Fileexists(const std::string& path);

enum class Stdinkind { Devnull, File, Pipe };
enum class Stdoutkind { Pipe, Closed };
enum class Stderrkind { Pipe, Closed };

struct Runoptions {
  std::string Dir;  // working directory of the run
  Stdinkind Stdin = Stdinkind::Devnull;
  std::string Stdindata;  // for File and Pipe
  Stdoutkind Stdout = Stdoutkind::Pipe;
  Stderrkind Stderr = Stderrkind::Pipe;
  std::string Argv0 = "tavri";  // the invocation name
  std::string Locale = "C";     // LC_ALL of the run (LANG and LC_CTYPE unset)
};

struct Runresult {
  int Status;       // exit status, or 128 + signal
  std::string Out;  // standard output
  std::string Err;  // standard error
  long Maxrsskb;    // peak resident memory of the run
};

// Options for a run in directory dir, everything else at its default.
inline Runoptions Runin(const std::string& dir) {
  Runoptions o;
  o.Dir = dir;
  return o;
}

// Runs the program at path with args (opt.Argv0 as its invocation name). A
// path ending in .cjs is a program built for Node, run by node.
Runresult Runprogram(const std::string& path, const std::vector<std::string>& args,
                     const Runoptions& opt);

// Runs the built tavri with args.
Runresult Runtavri(const std::vector<std::string>& args, const Runoptions& opt);

// Runs the built tavri-lint with args (opt.Argv0 is its invocation name;
// TAVRI_LINT_BIN names another build of it).
Runresult Runlint(const std::vector<std::string>& args, const Runoptions& opt);
// Runs the built tavri-trace with args (TAVRI_TRACE_BIN names another
// build of it).
Runresult Runtavritrace(const std::vector<std::string>& args, const Runoptions& opt);
// Runs the built tavri-test with args (TAVRI_TEST_BIN names another build
// of it).
Runresult Runtavritest(const std::vector<std::string>& args, const Runoptions& opt);

// Puts every subsystem's process-wide state back to that of process start.
void Resetall();

// Renders bytes with C-like escapes for everything outside printable ASCII.
std::string Escape(const std::string& bytes);

}  // namespace testutil

#endif  // TAVRI_TESTS_TESTUTIL_H_
