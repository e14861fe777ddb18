#include "cases/wordwindow.h"

#include "text/textbuf.h"
#include "text/wordtext.h"

namespace cases {

std::string Windowtext(const uint8_t* p, uint64_t n, uint64_t mark, bool ismarked) {
  return Windowtext(p, 0, n, mark, ismarked);
}

std::string Windowtext(const uint8_t* p, uint64_t start, uint64_t len, uint64_t mark,
                       bool ismarked) {
  const uint64_t marklen = mark < len ? 1 : 0;
  const text::Wordpiece w = {p, start, len, mark, marklen, ismarked};
  text::Textbuf out;
  text::Appendwindowtext(out, w, text::Choosewindow(w, Windowwidth));
  std::string s(out.Data(), out.Len());
  out.Release();
  return s;
}

}  // namespace cases
