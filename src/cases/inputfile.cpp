#include "cases/inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "driver/diagnostics.h"
#include "driver/settings.h"
#include "rules/ruleparser.h"

namespace cases {

namespace {

// The file as tavri loads a rule file: its report for what cannot be
// opened, standard input read to its end.
void Loadastavri(const std::string& name, std::string& out) {
  driver::Settings.Rulefilename = {name.c_str(), name.size()};
  rules::Loadruletext(true);
  out.assign(reinterpret_cast<const char*>(rules::Ruletext), rules::Ruletextsize);
  rules::Releaseruletext();
}

const char* Kindname(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

}  // namespace

void Throwfilefault() { throw Filefault{}; }

bool Readinputfile(const std::string& name, bool isstreamtaken, std::string& out,
                   std::string& why) {
  out.clear();
  if (name.empty() || name == "-") {
    Loadastavri(name, out);
    return true;
  }
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) != 0) {
    ::close(fd);
    fd = -1;
  }
  // What cannot be opened, and a folder, are reported as tavri reports them.
  if (fd < 0 || S_ISDIR(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    Loadastavri(name, out);
    return true;
  }
  if (!S_ISREG(st.st_mode) && !isstreamtaken) {
    ::close(fd);
    why = std::string(driver::Invocationname) + ": file `" + name + "' is not a regular file (" +
          Kindname(st.st_mode) + ")";
    return false;
  }
  // The open did not wait; the reads may.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    driver::Setinoutres(driver::Errread, {name.c_str(), name.size(), true}, err);
    driver::Checkinoutres();
    return false;  // not reached: the report ends the run or leaves by the hook
  }
  ::close(fd);
  return true;
}

}  // namespace cases
