#include "cases/jobpool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "cases/caserun.h"
#include "cases/childrun.h"
#include "cases/parentwatch.h"
#include "cases/testsettings.h"
#include "driver/diagnostics.h"
#include "driver/settings.h"

namespace cases {

namespace {

// What the parent keeps of a child's standard error: the core's message
// is one line.
constexpr size_t Mostsaid = 4096;

// A child at work on a job.
struct Worker {
  size_t Jobno;
  size_t First;  // the first case it was given
  pid_t Pid;
  int Recordfd;  // the read end of its records' pipe, -1 at its end
  int Errorfd;   // the read end of its standard error, -1 at its end
  Channelstate Channel;
  std::string Said;  // its standard error
};

// A system call that tavri-test cannot do without failed: a fault of the
// set-up.
[[noreturn]] void Systemfailure(const char* what) {
  const std::string s = std::string(driver::Invocationname) + ": " + what + ": " +
                        ::strerror(errno);
  driver::Haltwithmessage(s.c_str(), Setupfaultstatus);
}

// A descriptor above the standard ones, closed on exec: a pipe made while
// one of those is closed must not take its place.
int Abovestandard(int fd) {
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (moved < 0) Systemfailure("cannot make a pipe");
  ::close(fd);
  return moved;
}

void Makepipe(int fds[2]) {
  if (::pipe(fds) != 0) Systemfailure("cannot make a pipe");
  fds[0] = Abovestandard(fds[0]);
  fds[1] = Abovestandard(fds[1]);
}

// The memory a child may take, --max-memory, as its address space.
void Limitmemory() {
  const uint64_t most = Testsettings.Maxmemory;
  if (most == 0) return;
  struct rlimit r;
  r.rlim_cur = r.rlim_max = static_cast<rlim_t>(most);
  ::setrlimit(RLIMIT_AS, &r);
}

Worker Start(std::vector<Job>& jobs, size_t jobno, size_t first) {
  int records[2], errors[2];
  Makepipe(records);
  Makepipe(errors);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) Systemfailure("cannot start a process");
  if (pid == 0) {
    const trace::Forwardsteps forward = Watchparent(parent);
    Limitmemory();
    ::close(records[0]);
    ::close(errors[0]);
    // Standard error goes to a pipe of its own: what the core says before
    // it ends the process reaches the parent, apart from the records.
    // Standard output goes nowhere.
    ::dup2(errors[1], 2);
    ::close(errors[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    Runchild(jobs[jobno], first, records[1], forward);
  }
  ::close(records[1]);
  ::close(errors[1]);
  Worker w;
  w.Jobno = jobno;
  w.First = first;
  w.Pid = pid;
  w.Recordfd = records[0];
  w.Errorfd = errors[0];
  w.Channel = Channelstate{{}, false, false, false, 0, 0, false};
  return w;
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

// What the child said, on one line.
std::string Saidline(const Worker& w) {
  std::string s = w.Said;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  for (char& c : s) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return s;
}

uint64_t Nanosof(const struct timeval& t) {
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_usec) * 1000u;
}

// After the child's end: what it got through, and whether a new child is to
// go on from the next case (returns that case's number, or 0 for none).
size_t Finish(std::vector<Job>& jobs, Worker& w, int status, const struct rusage& usage) {
  Job& job = jobs[w.Jobno];
  Channelstate& st = w.Channel;
  if (!st.Pending.empty()) st.Isbad = true;  // a record cut short
  if (!st.Isbad && (st.Isdone || job.Isunusable)) return 0;
  std::string why = Saidline(w);
  if (st.Isbad) why = "the process sent a record that cannot be read";
  if (why.empty()) why = Endtext(status);
  if (!st.Isstarted) {
    job.Isunusable = true;
    job.Ruleerror = why;
    return 0;
  }
  const size_t at = st.Isanycase ? st.Lastcase + 1 : w.First;
  if (at >= job.Results.size()) return 0;
  Caseresult& r = job.Results[at];
  r = Notrunresult();
  r.Kind = Outcomekind::Crash;
  r.Crashtext = why;
  const Testsettingsrecord& t = Testsettings;
  if (t.Timelimit != 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGPROF) {
    r.Kind = Outcomekind::Time;
    r.Limit = t.Timelimit;
  } else if (t.Maxmemory != 0 && WIFEXITED(status) && WEXITSTATUS(status) == Childoutofheapstatus) {
    r.Kind = Outcomekind::Memory;
    r.Limit = t.Maxmemory;
  }
  const uint64_t cpu = Nanosof(usage.ru_utime) + Nanosof(usage.ru_stime);
  r.Cpunanos = cpu > st.Cpunanos ? cpu - st.Cpunanos : 0;
  return at + 1 < job.Results.size() ? at + 1 : 0;
}

// Reads what is there on fd; false at its end.
bool Readsome(int fd, std::string& into, size_t most) {
  char buf[65536];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  const size_t room = into.size() < most ? most - into.size() : 0;
  into.append(buf, static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room);
  return true;
}

}  // namespace

void Runjobs(std::vector<Job>& jobs, uint64_t jobcnt, void (*done)(const Job& job)) {
  for (Job& j : jobs) {
    if (!j.Iscasefault) j.Isunusable = false;
  }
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
      // The results of a job are made as it starts, so that the children
      // share as little of the parent as they can: what it writes of a
      // page it shares with a child it must copy first.
      jobs[nextjob].Results.assign(jobs[nextjob].Cases.size(), Notrunresult());
      if (jobs[nextjob].Cases.empty() || jobs[nextjob].Isunusable) {
        complete[nextjob++] = true;
        continue;
      }
      busy.push_back(Start(jobs, nextjob, 0));
      ++nextjob;
    }
    // A job reported is given back: the children started later are forked
    // from a smaller process.
    for (; nextreport < jobs.size() && complete[nextreport]; ++nextreport) {
      done(jobs[nextreport]);
      std::vector<Caseresult>().swap(jobs[nextreport].Results);
    }
    if (busy.empty()) break;

    std::vector<pollfd> fds;
    for (const Worker& w : busy) {
      fds.push_back({w.Recordfd, static_cast<short>(w.Recordfd >= 0 ? POLLIN : 0), 0});
      fds.push_back({w.Errorfd, static_cast<short>(w.Errorfd >= 0 ? POLLIN : 0), 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      Systemfailure("cannot wait for the children");
    }
    for (size_t i = busy.size(); i-- > 0;) {
      Worker& w = busy[i];
      Job& job = jobs[w.Jobno];
      if (w.Recordfd >= 0 && fds[2 * i].revents != 0) {
        if (Readsome(w.Recordfd, w.Channel.Pending, SIZE_MAX)) {
          // A child that sends what is no record is ended: it cannot be
          // trusted with the rest of its cases.
          if (!Takerecords(job, w.First, w.Channel)) ::kill(w.Pid, SIGKILL);
        } else {
          ::close(w.Recordfd);
          w.Recordfd = -1;
        }
      }
      if (w.Errorfd >= 0 && fds[2 * i + 1].revents != 0 && !Readsome(w.Errorfd, w.Said, Mostsaid)) {
        ::close(w.Errorfd);
        w.Errorfd = -1;
      }
      if (w.Recordfd >= 0 || w.Errorfd >= 0) continue;
      // Both pipes are at their end: the child has ended, or is about to.
      int status = 0;
      struct rusage usage = {};
      while (::wait4(w.Pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      const size_t at = Finish(jobs, w, status, usage);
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
