/*
 * Opens, reads, writes and closes files through Fdr records. A record goes through InitFDR first,
 * then Assign binds a name, Reset or Rewrite opens it, and DoneFDR closes it and frees the name.
 * Open records are chained by address from Fstopenptr, so one must stay where it is while open;
 * Closeallfiles closes whatever is left on the chain.
 */
#include "files/bytefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "driver/diagnostics.h"
#include "driver/heap.h"
#include "files/rawwrite.h"

namespace files {

namespace {

Fdr* Fstopenptr = nullptr;  // the file variables that are open

bool Isstdname(const char* name, size_t len) { return len == 0 || (len == 1 && name[0] == '-'); }

driver::Iodetail Description(const Fdr& f) {
  return {f.ExtNam != nullptr ? f.ExtNam : "", f.Extlen, true};
}

void Linkopen(Fdr& f) {
  f.Nextopenptr = Fstopenptr;
  Fstopenptr = &f;
}

void Unlinkopen(Fdr& f) {
  // p points at the link itself, so the head of the list needs no case of its own.
  for (Fdr** p = &Fstopenptr; *p != nullptr; p = &(*p)->Nextopenptr) {
    if (*p == &f) {
      *p = f.Nextopenptr;
      break;
    }
  }
  f.Nextopenptr = nullptr;
}

// A data file never takes descriptor 0, 1 or 2, even when the process was
// started with one of them closed: messages and screens must not end up in
// a data file.
int Movefromstdfds(int fd) {
  if (fd > 2) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  // close may change errno, which the caller reports when the duplication failed.
  int saved = errno;
  ::close(fd);
  errno = saved;
  return moved;
}

int Openrepeated(const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? fd : Movefromstdfds(fd);
}

// Shared start of Reset and Rewrite. Returns false when the open must not
// go on (a directory, or a standard stream that has been attached).
bool Beginopen(Fdr& f, int stdfd) {
  if (f.Mode != Openmode::Closed) Close(f);
  if (f.Isdir) {
    driver::Setinoutres(driver::Erropendirectory, {f.BoundName, f.Boundlen, false}, 0);
    return false;
  }
  // ExtNam shares the memory of BoundName, so the file has to be closed before the name is
  // replaced.
  f.ExtNam = f.BoundName != nullptr ? f.BoundName : "";
  f.Extlen = f.Boundlen;
  f.Iseof = false;
  if (Isstdname(f.ExtNam, f.Extlen)) {
    f.Handle = stdfd;
    // Keeps Close from closing descriptor 0 or 1 of the process.
    f.CloseFlag = false;
    f.Mode = stdfd == 0 ? Openmode::Reading : Openmode::Writing;
    Linkopen(f);
    return false;
  }
  return true;
}

}  // namespace

void InitFDR(Fdr& f, const char* filnam, uint32_t filsiz) {
  f = Fdr{};
  f.FilNam = filnam;
  // GetSize divides by FilSiz, so 0 becomes 1.
  f.FilSiz = filsiz != 0 ? filsiz : 1;
  f.Handle = -1;
  f.Mode = Openmode::Closed;
}

// Trailing slashes are dropped but a lone "/" stays: "dir//" becomes "dir".
void Assign(Fdr& f, const char* name, size_t len) {
  if (f.Mode != Openmode::Closed) Close(f);
  while (len > 1 && name[len - 1] == '/') --len;
  driver::Freeheapmemory(f.BoundName);
  f.BoundName = static_cast<char*>(driver::Getheapmemory(len + 1));
  std::memcpy(f.BoundName, name, len);
  f.BoundName[len] = '\0';
  f.Boundlen = len;
  f.Isdir = false;
  if (!Isstdname(name, len)) {
    struct stat st;
    // A failed stat counts as no directory, so Rewrite can still create the file.
    f.Isdir = ::stat(f.BoundName, &st) == 0 && S_ISDIR(st.st_mode);
  }
}

void Reset(Fdr& f) {
  if (!Beginopen(f, 0)) return;
  int fd = Openrepeated(f.ExtNam, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    driver::Setinoutres(driver::Erropenread, Description(f), errno);
    return;
  }
  f.Handle = fd;
  f.CloseFlag = true;
  f.Mode = Openmode::Reading;
  Linkopen(f);
}

void Rewrite(Fdr& f) {
  if (!Beginopen(f, 1)) return;
  int fd = Openrepeated(f.ExtNam, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    driver::Setinoutres(driver::Erropenwrite, Description(f), errno);
    return;
  }
  f.Handle = fd;
  f.CloseFlag = true;
  f.Mode = Openmode::Writing;
  Linkopen(f);
}

// Counts whole records: 100 bytes with FilSiz 8 give 12. The position is put back afterwards; a
// file that cannot seek, such as a pipe, is an error and gives 0.
int64_t GetSize(Fdr& f) {
  off_t here = ::lseek(f.Handle, 0, SEEK_CUR);
  off_t end = here < 0 ? here : ::lseek(f.Handle, 0, SEEK_END);
  if (end < 0) {
    driver::Setinoutres(driver::Errgetsize, Description(f), errno);
    return 0;
  }
  ::lseek(f.Handle, here, SEEK_SET);
  return static_cast<int64_t>(end) / f.FilSiz;
}

void BlockRead(Fdr& f, void* buf, uint32_t count, uint32_t& delivered) {
  delivered = 0;
  if (f.Iseof || count == 0) return;
  // One request moves at most this much on Linux; ask for no more, so that
  // the count also fits a signed size on every platform.
  constexpr uint32_t Maxrequest = 0x7ffff000u;
  size_t ask = count < Maxrequest ? count : Maxrequest;
  ssize_t r;
  do {
    r = ::read(f.Handle, buf, ask);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    driver::Setinoutres(driver::Errread, Description(f), errno);
    return;
  }
  // Only a read of 0 bytes marks the end; a short read may be followed by more, so delivered below
  // count is not the end.
  if (r == 0) f.Iseof = true;
  delivered = static_cast<uint32_t>(r);
}

void BlockWrite(Fdr& f, const void* buf, uint32_t count) {
  if (count == 0) return;
  struct iovec iov[1] = {{const_cast<void*>(buf), count}};
  Writeallbytes(f.Handle, iov, 1, Description(f));
}

void Close(Fdr& f) {
  if (f.Mode == Openmode::Closed) return;
  f.Iseof = true;
  Unlinkopen(f);
  int fd = f.Handle;
  bool giveback = f.CloseFlag;
  // Taken before ExtNam is cleared; its bytes stay in BoundName.
  driver::Iodetail detail = Description(f);
  f.Handle = -1;
  f.Mode = Openmode::Closed;
  f.ExtNam = nullptr;
  f.Extlen = 0;
  // On Linux the descriptor is gone even when close is interrupted, so EINTR is neither retried
  // nor reported.
  if (giveback && ::close(fd) != 0 && errno != EINTR) {
    driver::Setinoutres(driver::Errclose, detail, errno);
  }
}

void DoneFDR(Fdr& f) {
  if (f.Mode != Openmode::Closed) Close(f);
  driver::Freeheapmemory(f.BoundName);
  f.BoundName = nullptr;
  f.Boundlen = 0;
}

void Closeallfiles() {
  while (Fstopenptr != nullptr) {
    // Close unlinks the head, so the loop moves on to the next record and ends.
    Fdr* f = Fstopenptr;
    Close(*f);
  }
  driver::InOutRes = 0;
}

}  // namespace files
