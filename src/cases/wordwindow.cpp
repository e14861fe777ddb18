/*
 * Renders a word as report text through a Textbuf, whose contents are copied out before it is
 * released.
 */
#include "cases/wordwindow.h"

#include "text/textbuf.h"
#include "text/wordtext.h"

namespace cases {

std::string Windowtext(const uint8_t* p, uint64_t n, uint64_t mark, bool ismarked) {
  // With n = 5, mark 4 covers one byte and mark 5 none.
  const uint64_t marklen = mark < n ? 1 : 0;
  const text::Wordpiece w = {p, 0, n, mark, marklen, ismarked};
  text::Textbuf out;
  text::Appendwindowtext(out, w, text::Choosewindow(w, Windowwidth));
  std::string s(out.Data(), out.Len());
  out.Release();
  return s;
}

}  // namespace cases
