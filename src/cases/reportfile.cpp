#include "cases/reportfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cases/testsettings.h"
#include "driver/diagnostics.h"
#include "files/bytefile.h"
#include "files/rawwrite.h"
#include "text/commandline.h"

namespace cases {

namespace {

bool Ischecked = false;       // the name was looked at and is no file the run reads
bool Isrenamed = false;       // the report is written by a rename: it is none or a file
std::string Newname;          // the new report, until it is renamed
std::vector<char> Newbuffer;  // its name for mkstemp

const char* Reportname() { return Testsettings.Junitfile; }

driver::Iodetail Reportdetail() { return {Reportname(), std::strlen(Reportname()), true}; }

// Fails as tavri fails to write the report's file: num with the system's
// reason err.
void Failreport(int32_t num, int err) {
  driver::Setinoutres(num, Reportdetail(), err);
  driver::Checkinoutres();
}

// The folder a file name is in.
std::string Folderof(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

std::string Infolder(const char* dir, const char* file) {
  std::string s = dir;
  if (s.empty() || s.back() != '/') s += '/';
  return s + file;
}

// The files the run reads, as named.
std::vector<std::string> Inputnames() {
  const Testsettingsrecord& t = Testsettings;
  std::vector<std::string> names(t.Casefiles.begin(), t.Casefiles.end());
  for (const char* target : t.Targets) {
    if (!t.Casefiles.empty()) {
      names.push_back(target);
      continue;
    }
    for (const char* file : {"rules", "input", "expected", "cases"}) {
      names.push_back(Infolder(target, file));
    }
  }
  return names;
}

// The report as tavri writes its output file: to standard output, a
// device or a FIFO.
void Writeinplace(const std::string& doc) {
  files::Fdr f;
  files::InitFDR(f, "Junitfile", 1);
  files::Assign(f, Reportname(), std::strlen(Reportname()));
  driver::Checkinoutres();
  files::Rewrite(f);
  driver::Checkinoutres();
  for (size_t done = 0; done < doc.size();) {
    const size_t n = std::min<size_t>(doc.size() - done, UINT32_MAX);
    files::BlockWrite(f, doc.data() + done, static_cast<uint32_t>(n));
    driver::Checkinoutres();
    done += n;
  }
  files::Close(f);
  driver::Checkinoutres();
  files::DoneFDR(f);
}

}  // namespace

bool Isreportonstdout() {
  const char* name = Reportname();
  return name != nullptr && (name[0] == '\0' || std::strcmp(name, "-") == 0);
}

void Checkreportfile() {
  const char* name = Reportname();
  if (name == nullptr || Isreportonstdout()) return;
  struct stat report;
  if (::stat(name, &report) == 0) {
    for (const std::string& input : Inputnames()) {
      struct stat in;
      if (::stat(input.c_str(), &in) == 0 && in.st_dev == report.st_dev &&
          in.st_ino == report.st_ino) {
        text::Badargument({"--junit `", name, "' names a file that the run reads: `", input, "'"});
      }
    }
    if (S_ISDIR(report.st_mode)) {
      driver::Setinoutres(driver::Erropendirectory, {name, std::strlen(name), false}, 0);
      driver::Checkinoutres();
    }
    Isrenamed = S_ISREG(report.st_mode);
  } else {
    Isrenamed = true;
  }
  if (Isrenamed && ::access(Folderof(name).c_str(), W_OK | X_OK) != 0) {
    Failreport(driver::Erropenwrite, errno);
  }
  Ischecked = true;
}

void Writereportfile(const std::string& doc) {
  if (!Isrenamed) {
    Writeinplace(doc);
    return;
  }
  const std::string pattern = std::string(Reportname()) + ".XXXXXX";
  Newbuffer.assign(pattern.begin(), pattern.end());
  Newbuffer.push_back('\0');
  int fd = ::mkstemp(Newbuffer.data());
  if (fd < 0) Failreport(driver::Erropenwrite, errno);
  Newname = Newbuffer.data();
  // Never one of the standard descriptors, which may have been closed.
  if (fd <= 2) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = moved;
    if (fd < 0) Failreport(driver::Erropenwrite, errno);
  }
  // The permissions a file made by tavri gets: 0666 less the umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  struct iovec iov[1] = {{const_cast<char*>(doc.data()), doc.size()}};
  files::Writeallbytes(fd, iov, 1, Reportdetail());
  if (driver::InOutRes == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    driver::Setinoutres(driver::Errwrite, Reportdetail(), errno);
  }
  if (driver::InOutRes != 0) {
    ::close(fd);
    driver::Checkinoutres();
  }
  if (::close(fd) != 0) Failreport(driver::Errclose, errno);
  if (::rename(Newname.c_str(), Reportname()) != 0) Failreport(driver::Erropenwrite, errno);
  Newname.clear();
}

void Endsetupfault(const char* line) {
  if (line != nullptr) {
    struct iovec iov[2] = {{const_cast<char*>(line), std::strlen(line)},
                           {const_cast<char*>("\n"), 1}};
    files::Writeallbytes(2, iov, 2, {nullptr, 0, false});  // nowhere else to say it
  }
  if (!Newname.empty()) ::unlink(Newname.c_str());
  if (Ischecked && Isrenamed) ::unlink(Reportname());
  driver::Halt(Setupfaultstatus);
}

}  // namespace cases
