#include "testutil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "driver/driver_testing.h"
#include "jsoncheck.h"
#include "rules/rulelist.h"
#include "text/wordtext.h"
#include "trace/trace_testing.h"
#include "trace/traceoptions.h"
#include "word/wordstore.h"

namespace testutil {

Tempdir::Tempdir() {
  char tmpl[] = "/tmp/tavri_gtest.XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

Tempdir::~Tempdir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void Writefile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string Readfile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Fileexists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

Runresult Runprogram(const std::string& path, const std::vector<std::string>& args,
                     const Runoptions& opt) {
  int outpipe[2], errpipe[2], inpipe[2] = {-1, -1};
  if (::pipe(outpipe) != 0 || ::pipe(errpipe) != 0) throw std::runtime_error("pipe");
  if (opt.Stdin == Stdinkind::Pipe && ::pipe(inpipe) != 0) throw std::runtime_error("pipe");
  std::string infile;
  if (opt.Stdin == Stdinkind::File) {
    infile = opt.Dir + "/.stdin";
    Writefile(infile, opt.Stdindata);
  }
  // A program built for Node (a .cjs script) is started as node starts it,
  // with argv[0] the invocation name, which it then shows as its own.
  const bool isnodescript = path.size() > 4 && path.compare(path.size() - 4, 4, ".cjs") == 0;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(opt.Argv0.c_str()));
  if (isnodescript) argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid == 0) {
    if (!opt.Dir.empty() && ::chdir(opt.Dir.c_str()) != 0) ::_exit(125);
    int in;
    if (opt.Stdin == Stdinkind::Pipe) in = inpipe[0];
    else if (opt.Stdin == Stdinkind::File) in = ::open(infile.c_str(), O_RDONLY);
    else in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    if (opt.Stdout == Stdoutkind::Closed) ::close(1);
    else ::dup2(outpipe[1], 1);
    if (opt.Stderr == Stderrkind::Closed) ::close(2);
    else ::dup2(errpipe[1], 2);
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    // The programs' defaults follow the locale: runs see the one asked for.
    ::unsetenv("LANG");
    ::unsetenv("LC_CTYPE");
    ::setenv("LC_ALL", opt.Locale.c_str(), 1);
    if (isnodescript) ::execvp("node", argv.data());
    else ::execv(path.c_str(), argv.data());
    ::_exit(126);
  }
  ::close(outpipe[1]);
  ::close(errpipe[1]);
  if (inpipe[0] >= 0) ::close(inpipe[0]);

  Runresult res{0, "", "", 0};
  size_t inpos = 0;
  int infd = inpipe[1];
  if (infd >= 0) ::fcntl(infd, F_SETFL, O_NONBLOCK);
  if (infd >= 0 && opt.Stdindata.empty()) {
    ::close(infd);
    infd = -1;
  }
  int outfd = outpipe[0], errfd = errpipe[0];
  ::signal(SIGPIPE, SIG_IGN);
  while (outfd >= 0 || errfd >= 0) {
    struct pollfd p[3];
    int n = 0;
    if (outfd >= 0) p[n++] = {outfd, POLLIN, 0};
    if (errfd >= 0) p[n++] = {errfd, POLLIN, 0};
    if (infd >= 0) p[n++] = {infd, POLLOUT, 0};
    ::poll(p, static_cast<nfds_t>(n), -1);
    for (int i = 0; i < n; ++i) {
      if (p[i].revents == 0) continue;
      if (p[i].fd == infd) {
        ssize_t w = ::write(infd, opt.Stdindata.data() + inpos, opt.Stdindata.size() - inpos);
        if (w > 0) inpos += static_cast<size_t>(w);
        if (w < 0 || inpos == opt.Stdindata.size()) {
          ::close(infd);
          infd = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t r = ::read(p[i].fd, buf, sizeof buf);
      std::string& dst = p[i].fd == outfd ? res.Out : res.Err;
      if (r > 0) {
        dst.append(buf, static_cast<size_t>(r));
      } else {
        ::close(p[i].fd);
        (p[i].fd == outfd ? outfd : errfd) = -1;
      }
    }
  }
  if (infd >= 0) ::close(infd);
  int st;
  struct rusage usage;
  ::wait4(pid, &st, 0, &usage);
  res.Maxrsskb = usage.ru_maxrss;
  res.Status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return res;
}

Runresult Runtavri(const std::vector<std::string>& args, const Runoptions& opt) {
  // TAVRI_BIN names another build of the program to test, such as i386.
  const char* binary = std::getenv("TAVRI_BIN");
  return Runprogram(binary != nullptr ? binary : TAVRI_BINARY, args, opt);
}

namespace {

bool Isjsonrun(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--json") return true;
  }
  return false;
}

// Every line of a JSON output must be JSON: a test that runs a program
// with --json fails when one is not.
void Checkjsonlines(const std::string& text, const std::vector<std::string>& args) {
  std::string why;
  if (!jsoncheck::Arejsonlines(text, why)) {
    std::string run;
    for (const std::string& a : args) run += " " + Escape(a);
    ADD_FAILURE() << "a line of the JSON output of" << run << " is not JSON: " << why;
  }
}

}  // namespace

Runresult Runlint(const std::vector<std::string>& args, const Runoptions& opt) {
  // TAVRI_LINT_BIN names another build of the program to test.
  const char* binary = std::getenv("TAVRI_LINT_BIN");
  Runresult r = Runprogram(binary != nullptr ? binary : TAVRI_LINT_BINARY, args, opt);
  if (Isjsonrun(args)) Checkjsonlines(r.Out, args);
  return r;
}

Runresult Runtavritrace(const std::vector<std::string>& args, const Runoptions& opt) {
  // TAVRI_TRACE_BIN names another build of the program to test.
  const char* binary = std::getenv("TAVRI_TRACE_BIN");
  Runresult r = Runprogram(binary != nullptr ? binary : TAVRI_TRACE_BINARY, args, opt);
  // A run that ends (0), stops at the limit (3) or at a loop (4) writes
  // JSON Lines only; the report of an error that ends a run is text.
  if (Isjsonrun(args) && (r.Status == 0 || r.Status == 3 || r.Status == 4)) {
    Checkjsonlines(r.Err, args);
  }
  return r;
}

Runresult Runtavritest(const std::vector<std::string>& args, const Runoptions& opt) {
  // TAVRI_TEST_BIN names another build of the program to test.
  const char* binary = std::getenv("TAVRI_TEST_BIN");
  return Runprogram(binary != nullptr ? binary : TAVRI_TEST_BINARY, args, opt);
}

void Resetall() {
  driver::Resetsettings();
  word::Resetwordstore();
  rules::Resetrulelist();
  trace::Resettracesettings();
  text::Isutf8text = false;
}

std::string Escape(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace testutil
