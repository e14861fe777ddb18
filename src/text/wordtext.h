// How the companions show bytes: printable ASCII as it is, every other
// byte as #N (its decimal code), and with Isutf8text set each valid UTF-8
// sequence of two to four bytes as the character it encodes. A trace shows
// the word so, the part a step wrote between [ and ], and a long word as a
// window around that part, cut off by "..." on the sides where the word
// goes on.
//
// Shown as codes, so that the text reads back unambiguously: bytes outside
// 32 to 126 that are not shown as UTF-8 text, and "#", "[" and "]"; a digit
// that directly follows a code is a code too (#1#48 is the byte 1 and then
// "0"). Positions stay byte positions whatever the text shows.
#ifndef TAVRI_TEXT_WORDTEXT_H_
#define TAVRI_TEXT_WORDTEXT_H_

#include <cstdint>

#include "text/textbuf.h"

namespace text {

// Whether valid UTF-8 is shown as text; false at process start.
extern bool Isutf8text;

// Whether the character set of the user's locale (LC_ALL, LC_CTYPE, LANG)
// is UTF-8. The program's own locale is left as it was.
bool Islocaleutf8();

// The length of the valid UTF-8 sequence of two to four bytes at p (n
// bytes there), 0 when there is none: overlong forms, surrogates, code
// points above U+10FFFF and sequences cut short are not valid.
uint64_t Utf8length(const uint8_t* p, uint64_t n);

// Widths of the window below this are taken as this.
constexpr uint64_t Minwidth = 16;

// Appends n bytes as the trace shows them. aftercode says whether what
// stands before them is a code, and is updated. A UTF-8 sequence is shown
// as text only when all of it is among the n bytes.
void Appendbytetext(Textbuf& out, const uint8_t* p, uint64_t n, bool& aftercode);

// A piece of the word: positions From to To - 1, where it starts (the
// position of p[0]) and the word's length; Mark to Mark + Marklen - 1 is
// the part the step wrote (none when not Ismarked).
struct Wordpiece {
  const uint8_t* P;
  uint64_t Start;
  uint64_t Len;
  uint64_t Mark;
  uint64_t Marklen;
  bool Ismarked;
};

// The positions a window of width columns around the mark can show,
// Gatherfrom to Gatherto - 1: what a Wordpiece must hold for Choosewindow.
// Width 0 is the whole word.
uint64_t Gatherfrom(uint64_t mark, uint64_t width);
uint64_t Gatherto(uint64_t len, uint64_t mark, uint64_t marklen, uint64_t width);

// The positions shown, From to To - 1.
struct Wordwindow {
  uint64_t From;
  uint64_t To;
};

// The window for width columns (0: the whole word): the marked part, or as
// much of it as fits, and the bytes on both sides, shared equally as far
// as both sides go on. Its text, with the marks and the cuts, is at most
// width columns (when width is at least Minwidth).
// REQUIRES: w holds Gatherfrom to Gatherto.
Wordwindow Choosewindow(const Wordpiece& w, uint64_t width);

// Appends the window's text.
void Appendwindowtext(Textbuf& out, const Wordpiece& w, Wordwindow win);

}  // namespace text

#endif  // TAVRI_TEXT_WORDTEXT_H_
