#include "cases/wordwindow.h"

#include "text/textbuf.h"
#include "text/wordtext.h"

namespace cases {

std::string Windowtext(const uint8_t* p, uint64_t n, uint64_t mark, bool ismarked) {
  return Windowtext(p, 0, n, mark, ismarked);
}

std::string Windowtext(const uint8_t* p, uint64_t start, uint64_t len, uint64_t mark,
                       bool ismarked) {
  uint64_t marklen = mark < len ? 1 : 0;
  // Shown as text, the character that holds the byte at mark is marked
  // whole: from its first byte, which the window can show too.
  if (text::Isutf8text && ismarked && mark < len) {
    for (uint64_t back = 0; back < 4 && back <= mark - start; ++back) {
      const uint64_t at = mark - back;
      const uint64_t room = len - at < 4 ? len - at : 4;
      const uint64_t seq = text::Utf8length(p + (at - start), room);
      if (seq > back) {
        mark = at;
        marklen = seq;
        break;
      }
    }
  }
  const text::Wordpiece w = {p, start, len, mark, marklen, ismarked};
  text::Textbuf out;
  text::Appendwindowtext(out, w, text::Choosewindow(w, Windowwidth));
  std::string s(out.Data(), out.Len());
  out.Release();
  return s;
}

}  // namespace cases
