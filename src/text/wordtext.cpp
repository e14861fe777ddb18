#include "text/wordtext.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "driver/platform.h"

namespace text {

bool Isutf8text = false;

namespace {

bool Isplain(uint8_t c) { return c >= 32 && c <= 126 && c != '#' && c != '[' && c != ']'; }

// The columns of a byte, leaving aside that a digit after a code is a code.
uint64_t Bytewidth(uint8_t c) {
  if (Isplain(c)) return 1;
  return c >= 100 ? 4 : c >= 10 ? 3 : 2;
}

// The columns of the window's text, exactly.
uint64_t Textwidth(const Wordpiece& w, Wordwindow win) {
  static Textbuf scratch;
  scratch.Clear();
  Appendwindowtext(scratch, w, win);
  return scratch.Len();
}

}  // namespace

bool Islocaleutf8() {
  const char* now = std::setlocale(LC_CTYPE, nullptr);
  char kept[256] = "C";
  if (now != nullptr && std::strlen(now) < sizeof kept) std::strcpy(kept, now);
  bool isutf8;
  if (driver::Knowslocalecharsets && std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* set = nl_langinfo(CODESET);
    isutf8 = set != nullptr && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "UTF8") == 0);
  } else {
    // A locale the system does not have (or a C library that cannot tell
    // its character set): its name still tells.
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      name = std::getenv(var);
      if (name != nullptr && *name != 0) break;
    }
    isutf8 = name != nullptr &&
             (strcasestr(name, "UTF-8") != nullptr || strcasestr(name, "UTF8") != nullptr);
  }
  std::setlocale(LC_CTYPE, kept);
  return isutf8;
}

uint64_t Utf8length(const uint8_t* p, uint64_t n) {
  const uint8_t c = p[0];
  uint64_t len;
  uint8_t lo = 0x80, hi = 0xbf;  // the range of the second byte
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3;
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;  // no surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;
  } else {
    return 0;
  }
  if (n < len || p[1] < lo || p[1] > hi) return 0;
  for (uint64_t k = 2; k < len; ++k) {
    if ((p[k] & 0xc0) != 0x80) return 0;
  }
  return len;
}

void Appendbytetext(Textbuf& out, const uint8_t* p, uint64_t n, bool& aftercode) {
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t c = p[i];
    if (c >= 0x80 && Isutf8text) {
      const uint64_t len = Utf8length(p + i, n - i);
      if (len > 0) {
        out.Add(reinterpret_cast<const char*>(p + i), len);
        aftercode = false;
        i += len - 1;
        continue;
      }
    }
    if (Isplain(c) && !(aftercode && c >= '0' && c <= '9')) {
      out.Add(static_cast<char>(c));
      aftercode = false;
    } else {
      out.Add('#');
      out.Adddecimal(c);
      aftercode = true;
    }
  }
}

uint64_t Gatherfrom(uint64_t mark, uint64_t width) {
  if (width == 0) return 0;
  if (width < Minwidth) width = Minwidth;
  return mark > width ? mark - width : 0;  // a byte takes a column at least
}

uint64_t Gatherto(uint64_t len, uint64_t mark, uint64_t marklen, uint64_t width) {
  if (width == 0) return len;
  if (width < Minwidth) width = Minwidth;
  // mark + min(marklen, width) + width, or len when that is further on.
  const uint64_t take = marklen < width ? marklen : width;
  const uint64_t rest = len - mark;
  if (width >= rest || take >= rest - width) return len;
  return mark + take + width;
}

Wordwindow Choosewindow(const Wordpiece& w, uint64_t width) {
  if (width == 0) return {0, w.Len};
  if (width < Minwidth) width = Minwidth;
  const uint64_t gfrom = Gatherfrom(w.Mark, width);
  const uint64_t gto = Gatherto(w.Len, w.Mark, w.Marklen, width);
  auto byteat = [&w](uint64_t pos) { return w.P[pos - w.Start]; };
  if (gfrom == 0 && gto == w.Len && Textwidth(w, {0, w.Len}) <= width) return {0, w.Len};

  const uint64_t mark = w.Ismarked ? w.Mark : 0;
  const uint64_t markend = w.Ismarked ? w.Mark + w.Marklen : 0;
  const uint64_t cuts = (mark > 0 ? 3 : 0) + (markend < w.Len ? 3 : 0);
  uint64_t cols = w.Ismarked ? 2 : 0;
  uint64_t to = mark;
  while (to < markend && cols + cuts <= width) cols += Bytewidth(byteat(to++));
  Wordwindow win = {mark, markend};
  if (cols + cuts > width) {
    // The marked part alone does not fit: as much of its start as does,
    // after "[" (and "..." before it when the word starts earlier).
    const uint64_t room = width - 1 - 3 - (mark > 0 ? 3 : 0);
    cols = 0;
    to = mark;
    while (to < markend && cols + Bytewidth(byteat(to)) <= room) cols += Bytewidth(byteat(to++));
    win.To = to;
  } else {
    // Context on both sides, a byte at a time on each in turn.
    for (bool grown = true; grown;) {
      grown = false;
      if (win.From > gfrom) {
        const uint64_t c = Bytewidth(byteat(win.From - 1));
        const uint64_t need = cols + c + (win.From - 1 > 0 ? 3 : 0) + (win.To < w.Len ? 3 : 0);
        if (need <= width) {
          --win.From;
          cols += c;
          grown = true;
        }
      }
      if (win.To < gto) {
        const uint64_t c = Bytewidth(byteat(win.To));
        const uint64_t need = cols + c + (win.From > 0 ? 3 : 0) + (win.To + 1 < w.Len ? 3 : 0);
        if (need <= width) {
          ++win.To;
          cols += c;
          grown = true;
        }
      }
    }
  }
  // Digits after codes can make the text wider than counted: give back
  // bytes of the longer side (of the marked part last) until it fits.
  while (Textwidth(w, win) > width && win.To > win.From) {
    const uint64_t before = mark > win.From ? mark - win.From : 0;
    const uint64_t after = win.To > markend ? win.To - markend : 0;
    if (before > 0 && before >= after) ++win.From;
    else --win.To;
  }
  return win;
}

void Appendwindowtext(Textbuf& out, const Wordpiece& w, Wordwindow win) {
  bool aftercode = false;
  if (win.From > 0) out.Add("...");
  // The window in up to three runs, the marks between them, so that a
  // UTF-8 sequence within a run shows as text.
  uint64_t i = win.From;
  for (;;) {
    if (w.Ismarked && i == w.Mark) {
      out.Add('[');
      aftercode = false;
    }
    if (w.Ismarked && i == w.Mark + w.Marklen) {
      out.Add(']');
      aftercode = false;
    }
    if (i == win.To) break;
    uint64_t to = win.To;
    if (w.Ismarked && i < w.Mark && w.Mark < to) to = w.Mark;
    if (w.Ismarked && i < w.Mark + w.Marklen && w.Mark + w.Marklen < to) to = w.Mark + w.Marklen;
    Appendbytetext(out, w.P + (i - w.Start), to - i, aftercode);
    i = to;
  }
  if (win.To < w.Len) out.Add("...");
}

}  // namespace text
