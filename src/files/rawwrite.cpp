#include "files/rawwrite.h"

#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include "driver/requires.h"

namespace files {

void Writeallbytes(int fd, struct iovec* iov, int cnt, driver::Iodetail detail) {
  Requires(driver::InOutRes == 0);
  bool anywritten = false;
  while (cnt > 0 && iov->iov_len == 0) {
    ++iov;
    --cnt;
  }
  while (cnt > 0) {
    ssize_t w = ::writev(fd, iov, cnt < IOV_MAX ? cnt : IOV_MAX);
    if (w < 0) {
      if (errno == EINTR) continue;  // nothing moved: repeat
      if (errno == ENOSPC || errno == EPIPE || errno == EDQUOT || errno == EFBIG) {
        break;  // the destination takes no more
      }
      driver::Setinoutres(driver::Errwrite, detail, errno);
      return;
    }
    if (w == 0) break;  // the destination takes no more
    anywritten = true;
    size_t left = static_cast<size_t>(w);
    while (cnt > 0 && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --cnt;
    }
    if (cnt > 0) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
  if (cnt > 0) {
    // The destination stopped accepting data: no space left, or no reader.
    driver::Setinoutres(anywritten ? driver::Errwritepart : driver::Errwrite, detail, 0);
  }
}

}  // namespace files
