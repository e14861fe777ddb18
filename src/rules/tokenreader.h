// The lexical form of rule text, which cases files share: blanks, strings,
// #N codes, the two kinds of comment and single bytes (the punctuation),
// each read with its offsets. The rule parser, the cases-file parser and
// tavri-lint's rescans read the text through here, so that a byte means the
// same thing to all of them.
//
// Nothing here knows the grammar: a reader asks for the token at a
// position and decides what it may be there. The routines are inline, as
// the rule parser calls them for every token of a text of millions of
// rules; none allocates or counts anything per byte.
#ifndef TAVRI_RULES_TOKENREADER_H_
#define TAVRI_RULES_TOKENREADER_H_

#include <cstdint>

namespace rules {

// The blanks: TAB, LF, CR and SPACE. No other byte is one.
inline bool Isblank(uint8_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }

inline bool Isdigit(uint8_t c) { return static_cast<uint8_t>(c - '0') < 10; }

enum class Tokenkind : uint8_t {
  End,           // the text is used up (after blanks, if any)
  String,        // a double quote, bytes other than it, a double quote
  Code,          // "#" and a run of decimal digits, the empty run included
  Linecomment,   // "--" up to and including the next LF
  Blockcomment,  // "-/" up to and including the next "/-", which cannot
                 // begin with the "/" of the opening "-/"
  Byte,          // one byte of any other kind, a "-" that opens no comment
                 // included
};

struct Token {
  Tokenkind Kind;
  bool Isopen;     // a string or comment that the end of the text cuts off
  uint64_t Ofs;    // its first byte; the size of the text for End
  uint64_t End;    // the byte after its last: the size when Isopen
  uint32_t Value;  // of a Code: its digits' value modulo 2^32, 0 for none
};

// The end of the run of decimal digits at pos (pos itself for none), with
// the run's value modulo 2^32 in value.
inline uint64_t Readdigits(const uint8_t* text, uint64_t size, uint64_t pos, uint32_t& value) {
  uint32_t v = 0;
  while (pos < size && Isdigit(text[pos])) v = v * 10u + static_cast<uint32_t>(text[pos++] - '0');
  value = v;
  return pos;
}

// Ends t, whose opening double quote is at t.Ofs, at its closing one.
inline void Endstring(const uint8_t* text, uint64_t size, Token& t) {
  uint64_t i = t.Ofs + 1;
  while (i < size && text[i] != '"') ++i;
  t.Kind = Tokenkind::String;
  t.Isopen = i == size;
  t.End = t.Isopen ? size : i + 1;
}

// The token that begins at pos, or after the blanks that begin there.
inline Token Readtoken(const uint8_t* text, uint64_t size, uint64_t pos) {
  while (pos < size && Isblank(text[pos])) ++pos;
  Token t = {Tokenkind::End, false, pos, pos, 0};
  if (pos == size) return t;
  const uint8_t c = text[pos];
  uint64_t i = pos + 1;
  if (c == '"') {
    Endstring(text, size, t);
  } else if (c == '#') {
    t.Kind = Tokenkind::Code;
    t.End = Readdigits(text, size, i, t.Value);
  } else if (c == '-' && i < size && text[i] == '-') {
    t.Kind = Tokenkind::Linecomment;
    i = pos + 2;
    while (i < size && text[i] != '\n') ++i;
    t.Isopen = i == size;
    t.End = t.Isopen ? size : i + 1;
  } else if (c == '-' && i < size && text[i] == '/') {
    t.Kind = Tokenkind::Blockcomment;
    i = pos + 2;
    while (i + 1 < size && !(text[i] == '/' && text[i + 1] == '-')) ++i;
    t.Isopen = i + 1 >= size;
    t.End = t.Isopen ? size : i + 2;
  } else {
    t.Kind = Tokenkind::Byte;
    t.End = i;
  }
  return t;
}

// The piece of a disabled rule's inside at pos: a quoted stretch as a
// String (double quotes pair up there, and nothing else has a meaning), or
// one byte, blanks and a "-" included; End at the end of the text.
inline Token Readdisabledpiece(const uint8_t* text, uint64_t size, uint64_t pos) {
  Token t = {Tokenkind::End, false, pos, pos, 0};
  if (pos == size) return t;
  if (text[pos] == '"') {
    Endstring(text, size, t);
  } else {
    t.Kind = Tokenkind::Byte;
    t.End = pos + 1;
  }
  return t;
}

// The exact value of the digits [from, to) when it is at most max (true);
// false when it is above. Where the rule text takes a run modulo 2^32 (or a
// code modulo 256), a cases file refuses it and tavri-lint warns.
bool Digitsvalue(const uint8_t* text, uint64_t from, uint64_t to, uint64_t max, uint64_t& value);

}  // namespace rules

#endif  // TAVRI_RULES_TOKENREADER_H_
