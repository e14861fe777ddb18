/*
 * Pieces collect in one static buffer, which goes to descriptor 2 whole and is then emptied for
 * reuse.
 */
#include "trace/errstream.h"

#include <sys/uio.h>

#include "driver/diagnostics.h"
#include "files/rawwrite.h"

namespace trace {

namespace {

constexpr uint64_t Flushsize = 64 * 1024;
text::Textbuf Pending;

}  // namespace

void Puterrtext(const text::Textbuf& piece) {
  Pending.Add(piece);
  // Tested after appending, so a piece is never split and the buffer may pass Flushsize.
  if (Pending.Len() >= Flushsize) Flusherr();
}

void Flusherr() {
  if (Pending.Len() == 0) return;
  struct iovec iov[1] = {{const_cast<char*>(Pending.Data()), static_cast<size_t>(Pending.Len())}};
  files::Writeallbytes(2, iov, 1, {"StdErr", 6, false});
  driver::Checkinoutres();
  Pending.Clear();
}

}  // namespace trace
