#include "cases/wordwindow.h"

#include "trace/textbuf.h"
#include "trace/wordtext.h"

namespace cases {

std::string Windowtext(const uint8_t* p, uint64_t n, uint64_t mark, bool ismarked) {
  const uint64_t marklen = mark < n ? 1 : 0;
  const trace::Wordpiece w = {p, 0, n, mark, marklen, ismarked};
  trace::Textbuf out;
  trace::Appendwindowtext(out, w, trace::Choosewindow(w, Windowwidth));
  std::string s(out.Data(), out.Len());
  out.Bytes.Release();
  return s;
}

}  // namespace cases
