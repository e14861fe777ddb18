// Writing whole buffers to a descriptor: partial writes are completed,
// interrupted writes repeated, and a failure is left pending (466 or 467).
#ifndef TAVRI_FILES_RAWWRITE_H_
#define TAVRI_FILES_RAWWRITE_H_

#include <sys/uio.h>

#include "driver/diagnostics.h"

namespace files {

// Writes every byte of the cnt buffers in iov, in order, to descriptor fd.
// On failure InOutRes holds 466 (the system reported an error, with its
// reason; or the destination took nothing before it stopped accepting data)
// or 467 (it stopped after part was written), with detail as the detail.
// iov is consumed. REQUIRES: no failure pending.
void Writeallbytes(int fd, struct iovec* iov, int cnt, driver::Iodetail detail);

}  // namespace files

#endif  // TAVRI_FILES_RAWWRITE_H_
