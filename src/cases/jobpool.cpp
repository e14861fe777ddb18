#include "cases/jobpool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "cases/childrun.h"
#include "cases/jobcase.h"
#include "cases/testsettings.h"
#include "driver/diagnostics.h"
#include "driver/settings.h"

namespace cases {

namespace {

// A child at work on a job.
struct Worker {
  size_t Jobno;
  size_t First;  // the first case it was given
  pid_t Pid;
  int Fd;               // the read end of its pipe
  std::string Pending;  // bytes read after the last line feed
  std::string Said;     // its lines that are no records
  bool Isstarted;
  bool Isdone;
  size_t Lastcase;
  bool Anycase;
};

// A system call that tavri-test cannot do without failed: a fault of the
// set-up.
[[noreturn]] void Systemfailure(const char* what) {
  const std::string s = std::string(driver::Invocationname) + ": " + what + ": " +
                        ::strerror(errno);
  driver::Haltwithmessage(s.c_str(), Setupfaultstatus);
}

Worker Start(std::vector<Job>& jobs, size_t jobno, size_t first) {
  int fds[2];
  if (::pipe(fds) != 0) Systemfailure("cannot make a pipe");
  const pid_t pid = ::fork();
  if (pid < 0) Systemfailure("cannot start a process");
  if (pid == 0) {
    ::close(fds[0]);
    // Standard error goes to the pipe: what the core says before it ends
    // the process reaches the parent. Standard output goes nowhere.
    ::dup2(fds[1], 2);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    Runchild(jobs[jobno], first, 2);
  }
  ::close(fds[1]);
  Worker w;
  w.Jobno = jobno;
  w.First = first;
  w.Pid = pid;
  w.Fd = fds[0];
  w.Isstarted = w.Isdone = w.Anycase = false;
  w.Lastcase = 0;
  return w;
}

void Takelines(std::vector<Job>& jobs, Worker& w) {
  size_t from = 0;
  for (size_t nl; (nl = w.Pending.find('\n', from)) != std::string::npos; from = nl + 1) {
    const char* line = w.Pending.data() + from;
    const size_t len = nl - from;
    size_t lastcase = 0;
    if (Takerecord(jobs[w.Jobno], line, len, w.Isstarted, w.Isdone, lastcase)) {
      if (len >= 2 && line[1] == 'C') {
        w.Lastcase = lastcase;
        w.Anycase = true;
      }
    } else {
      if (!w.Said.empty()) w.Said += ' ';
      w.Said.append(line, len);
    }
  }
  w.Pending.erase(0, from);
}

// How the child ended, as a text, when it did not end normally.
std::string Endtext(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* name = ::strsignal(sig);
    return "the process was ended by signal " + std::to_string(sig) +
           (name != nullptr ? std::string(" (") + name + ")" : std::string());
  }
  if (WIFEXITED(status))
    return "the process ended with status " + std::to_string(WEXITSTATUS(status));
  return "the process ended";
}

// After the child's end: what it got through, and whether a new child is to
// go on from the next case (returns that case's number, or 0 for none).
size_t Finish(std::vector<Job>& jobs, Worker& w, int status) {
  if (!w.Pending.empty()) {
    w.Pending += '\n';
    Takelines(jobs, w);
  }
  Job& job = jobs[w.Jobno];
  if (w.Isdone || job.Isunusable) return 0;
  std::string why = w.Said.empty() ? Endtext(status) : w.Said;
  for (char& c : why) {
    if (c == '\t') c = ' ';
  }
  if (!w.Isstarted) {
    job.Isunusable = true;
    job.Ruleerror = why;
    return 0;
  }
  const size_t at = w.Anycase ? w.Lastcase + 1 : w.First;
  if (at >= job.Results.size()) return 0;
  Caseresult& r = job.Results[at];
  r.Kind = Outcomekind::Crash;
  r.Ispass = false;
  r.Crashtext = why;
  return at + 1 < job.Results.size() ? at + 1 : 0;
}

}  // namespace

void Runjobs(std::vector<Job>& jobs, uint64_t jobcnt, void (*done)(const Job& job)) {
  for (Job& j : jobs) Clearresults(j);
  std::vector<Worker> busy;
  std::vector<bool> complete(jobs.size(), false);
  std::vector<bool> restart(jobs.size(), false);
  std::vector<size_t> restartat(jobs.size(), 0);
  size_t nextjob = 0, nextreport = 0;
  for (;;) {
    // Fill the free places: first jobs that go on after a crash, then new.
    for (size_t k = 0; k < jobs.size() && busy.size() < jobcnt; ++k) {
      if (restart[k]) {
        restart[k] = false;
        busy.push_back(Start(jobs, k, restartat[k]));
      }
    }
    while (busy.size() < jobcnt && nextjob < jobs.size()) {
      if (jobs[nextjob].Cases.empty()) {
        complete[nextjob++] = true;
        continue;
      }
      busy.push_back(Start(jobs, nextjob, 0));
      ++nextjob;
    }
    while (nextreport < jobs.size() && complete[nextreport]) done(jobs[nextreport++]);
    if (busy.empty()) break;

    std::vector<pollfd> fds(busy.size());
    for (size_t i = 0; i < busy.size(); ++i) fds[i] = {busy[i].Fd, POLLIN, 0};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      Systemfailure("cannot wait for the children");
    }
    for (size_t i = busy.size(); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      Worker& w = busy[i];
      char buf[65536];
      const ssize_t n = ::read(w.Fd, buf, sizeof buf);
      if (n > 0) {
        w.Pending.append(buf, static_cast<size_t>(n));
        Takelines(jobs, w);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // The end of the pipe: the child has ended, or is about to.
      ::close(w.Fd);
      int status = 0;
      while (::waitpid(w.Pid, &status, 0) < 0 && errno == EINTR) {
      }
      const size_t at = Finish(jobs, w, status);
      if (at != 0) {
        restart[w.Jobno] = true;
        restartat[w.Jobno] = at;
      } else {
        complete[w.Jobno] = true;
      }
      busy.erase(busy.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

}  // namespace cases
