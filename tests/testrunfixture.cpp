/*
 * Starts tavri-test in the background and reads /proc to tell which processes are its children and
 * whether they still run. Starttavritest returns without waiting, so its caller must reap the pid
 * with waitpid. Childrenof and Isrunning both rely on Readstat; without /proc they give an empty
 * list and false.
 */
#include "testrunfixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testutil {

namespace {

// The state letter and the parent of process pid, from /proc/PID/stat;
// false when it is not there.
bool Readstat(pid_t pid, char& state, pid_t& parent) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return false;
  // "PID (NAME) STATE PPID ...", NAME any bytes: after its last ')'.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  long ppid = 0;
  if (!(rest >> state >> ppid)) return false;
  parent = static_cast<pid_t>(ppid);
  return true;
}

}  // namespace

pid_t Starttavritest(const std::vector<std::string>& args, const std::string& dir) {
  const char* binary = std::getenv("TAVRI_TEST_BIN");
  const std::string path = binary != nullptr ? binary : TAVRI_TEST_BINARY;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("tavri-test"));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // _exit ends the forked copy without running the test program's exit handlers or flushing its
    // copied stdio buffers.
    if (::chdir(dir.c_str()) != 0) ::_exit(125);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    // Drops descriptors inherited from the test program, and null itself when it is 3 or more.
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    ::setenv("LC_ALL", "C", 1);
    ::execv(path.c_str(), argv.data());
    ::_exit(126);
  }
  return pid;
}

std::vector<pid_t> Childrenof(pid_t pid) {
  std::vector<pid_t> out;
  DIR* d = ::opendir("/proc");
  if (d == nullptr) return out;
  while (const dirent* e = ::readdir(d)) {
    char* end = nullptr;
    const long n = std::strtol(e->d_name, &end, 10);
    // "self" gives n = 0 and "12x" leaves end at the x; neither is a pid.
    if (n <= 0 || *end != '\0') continue;
    char state;
    pid_t parent;
    if (Readstat(static_cast<pid_t>(n), state, parent) && parent == pid) {
      out.push_back(static_cast<pid_t>(n));
    }
  }
  ::closedir(d);
  return out;
}

bool Isrunning(pid_t pid) {
  char state;
  pid_t parent;
  // A dead process keeps its /proc entry as a zombie, state Z, until it is reaped, so finding the
  // entry is not enough.
  return Readstat(pid, state, parent) && state != 'Z' && state != 'X';
}

}  // namespace testutil
