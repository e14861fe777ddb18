// Rule text parser.
//
// The text is read token by token (tokenreader.h) in one pass, and each
// token is looked at where it stands: between rules, in a rule's header, in
// a side. Each side is read twice: a count pass that checks its syntax and
// counts its bytes, and a copy pass over the same tokens that stores them
// into storage of exactly that size; so the only fault a copy pass can meet
// is a code without digits, found after the whole side has been checked.
// The end of the text ends the parse wherever it stands, and the parse
// notes which state of the format (parseobserver.h) it was in. A watcher,
// when one is set, hears of each rule, comment and disabled rule as it
// starts and of where the parse stopped; nothing is counted for it per
// byte.
#include "rules/ruleparser.h"

#include <cstdlib>
#include <cstring>

#include "driver/diagnostics.h"
#include "driver/heap.h"
#include "driver/requires.h"
#include "driver/settings.h"
#include "files/bytefile.h"
#include "rules/parseobserver.h"
#include "rules/rulelist.h"
#include "rules/ruleorder.h"
#include "rules/ruleparser_internal.h"
#include "rules/tokenreader.h"

namespace rules {

namespace {

using State = Parsestate;

[[noreturn]] void Parseerror(uint64_t offset, State state, State back) {
  if (Parseobserverptr != nullptr) {
    Parseobserverptr->Parsestopped({offset, state, back, true});
  }
  char digits[20];
  size_t n = driver::Formatdecimal(offset, digits);
  const driver::Bytestring items[] = {{"error parsing ", 14},
                                      driver::Settings.Rulefilename,
                                      {" at offset ", 11},
                                      {digits, n},
                                      {", halting", 9}};
  driver::Haltwithmessage(items, 5, 16);
}

// Storage of exactly len bytes for a side.
uint8_t* Getsidememory(uint64_t len) {
  if (len > UINT32_MAX) driver::Reportoutofheap(len);
  return static_cast<uint8_t*>(driver::Getheapmemory(static_cast<size_t>(len)));
}

// The states in which the two sides are read: they differ only in how a
// side ends (the arrow, or the ")") and in what may stand before it.
struct Sidestates {
  bool Isright;
  State Countstring, Countcode, Countitems, Copyitems, Copycode;
};

constexpr Sidestates Leftside = {false,
                                 State::Leftcountstring,
                                 State::Leftcountcode,
                                 State::Leftcountitems,
                                 State::Leftcopyitems,
                                 State::Leftcopycode};
constexpr Sidestates Rightside = {true,
                                  State::Rightcountstring,
                                  State::Rightcountcode,
                                  State::Rightcountitems,
                                  State::Rightcopyitems,
                                  State::Rightcopycode};

// One parse. The routines that read return false when the end of the text
// has ended the parse, with the state it found in Endstate; a fault ends
// the process (or leaves the parse by a watcher's throw) in Fail.
struct Parser {
  const uint8_t* Text;
  uint64_t Size;
  uint64_t Pos;  // the next byte to read
  const Parseobserver* Watch;
  Rule* Cur;            // the record being filled or filled last
  Rule* Complete;       // the last record whose ")" was read
  bool Isstarted;       // a rule has been started
  State Back;           // where the last comment returned to
  uint64_t Commentcnt;  // comments passed over so far
  State Endstate;       // where the end of the text found the parse

  // A fault at the 1-based offset of its byte, found in state s.
  [[noreturn]] void Fail(uint64_t offset, State s) const { Parseerror(offset, s, Back); }

  bool Ended(State s) {
    Endstate = s;
    return false;
  }

  // The next token where state s allows comments: they are passed over and
  // told to the watcher. Gives false when the text ends first, also inside
  // a comment or right after the "-" that would open one.
  bool Next(State s, Token& t) {
    for (;;) {
      t = Readtoken(Text, Size, Pos);
      switch (t.Kind) {
        case Tokenkind::End: return Ended(s);
        case Tokenkind::Linecomment:
        case Tokenkind::Blockcomment: {
          const bool isblock = t.Kind == Tokenkind::Blockcomment;
          Back = s;
          ++Commentcnt;
          if (Watch != nullptr) Watch->Commentstart(t.Ofs, isblock);
          if (t.Isopen) {
            // Inside a block comment, a last "/" could have begun its end.
            if (!isblock) return Ended(State::Linecomment);
            const bool isslash = Size - t.Ofs > 2 && Text[Size - 1] == '/';
            return Ended(isslash ? State::Blockslash : State::Blockcomment);
          }
          Pos = t.End;
          break;
        }
        case Tokenkind::Byte:
          if (Text[t.Ofs] == '-') {  // opens no comment
            Back = s;
            if (t.End == Size) return Ended(State::Commentstart);
            Fail(t.End + 1, State::Commentstart);
          }
          return true;
        default: return true;
      }
    }
  }

  void Startrule(uint64_t ofs) {
    if (!Isstarted) {
      Cur->Prio = 0;
    } else {
      const uint32_t prio = Cur->Prio + 1u;
      Cur = Appendrule(Cur);
      Cur->Prio = prio;
    }
    Cur->Isterm = false;
    Cur->Textofs = ofs;
    Isstarted = true;
    if (Watch != nullptr) Watch->Rulestart(ofs);
  }

  // A disabled rule after its "[": up to the first ")" outside double
  // quotes.
  bool Skipdisabled() {
    for (;;) {
      const Token t = Readdisabledpiece(Text, Size, Pos);
      if (t.Kind == Tokenkind::End) return Ended(State::Disabledrule);
      if (t.Isopen) return Ended(State::Disabledquote);
      Pos = t.End;
      if (t.Kind == Tokenkind::Byte && Text[t.Ofs] == ')') return true;
    }
  }

  // The count pass of a side from its first item t up to the byte that
  // ends it: the "=" of the arrow, whose ">" is checked, or the ")". Counts
  // its bytes in count and its items in itemcnt, and leaves that byte's
  // offset in end.
  bool Countside(const Sidestates& s, Token t, uint64_t& count, uint64_t& itemcnt, uint64_t& end) {
    count = 0;
    itemcnt = 0;
    for (;;) {
      ++itemcnt;
      if (t.Kind == Tokenkind::String) {
        if (t.Isopen) return Ended(s.Countstring);
        count += t.End - t.Ofs - 2;
      } else {  // a code: its digits are converted in the copy pass
        ++count;
        if (t.End == Size) return Ended(s.Countcode);
      }
      Pos = t.End;
      if (!Next(s.Countitems, t)) return false;
      if (t.Kind != Tokenkind::Byte) continue;  // the next item
      const uint8_t c = Text[t.Ofs];
      if (!s.Isright && c == '=') {
        if (t.End == Size) return Ended(State::Leftcountarrow);
        if (Text[t.End] != '>') Fail(t.End + 1, State::Leftcountarrow);
        end = t.Ofs;
        return true;
      }
      if (s.Isright && c == ')') {
        end = t.Ofs;
        return true;
      }
      Fail(t.Ofs + 1, s.Countitems);
    }
  }

  // Stores the bytes of item t (a string or a code) at side and gives their
  // number.
  uint64_t Copyitem(const Sidestates& s, const Token& t, uint8_t* side) const {
    if (t.Kind == Tokenkind::String) {
      const uint64_t len = t.End - t.Ofs - 2;
      std::memcpy(side, Text + t.Ofs + 1, static_cast<size_t>(len));
      return len;
    }
    if (t.End == t.Ofs + 1) Fail(t.End + 1, s.Copycode);  // at the byte after "#"
    side[0] = static_cast<uint8_t>(t.Value);
    return 1;
  }

  // The copy pass over the tokens of a side the count pass has accepted,
  // from start up to end, storing count bytes at side.
  void Copyside(const Sidestates& s, uint64_t start, uint64_t end, uint8_t* side, uint64_t count) {
    uint64_t widx = 0;
    Pos = start;
    for (;;) {
      const Token t = Readtoken(Text, Size, Pos);
      if (t.Ofs == end) break;
      switch (t.Kind) {
        case Tokenkind::String:
        case Tokenkind::Code: widx += Copyitem(s, t, side + widx); break;
        case Tokenkind::Linecomment:
        case Tokenkind::Blockcomment:
          Back = s.Copyitems;
          if (Watch != nullptr) Watch->Commentstart(t.Ofs, t.Kind == Tokenkind::Blockcomment);
          break;
        default: Fail(t.Ofs + 1, s.Copyitems);  // the count pass has refused it
      }
      Pos = t.End;
    }
    Requires(widx == count);
  }

  // Both passes of a side whose first item is t; leaves its storage and
  // length in the current record and Pos at the byte that ends it. A side
  // of one item and no comment, the common case, is copied from the item
  // that the count pass read, since a copy pass would meet nothing else.
  // Inlined in both places: a call for each side of a rule set of millions
  // costs more than most sides.
  [[gnu::always_inline]] bool Readside(const Sidestates& s, const Token& t) {
    uint64_t count, itemcnt, end;
    const uint64_t comments = Commentcnt;
    if (!Countside(s, t, count, itemcnt, end)) return false;
    uint8_t* side = Getsidememory(count);
    if (s.Isright) {
      Cur->Rightlen = static_cast<uint32_t>(count);
      Cur->Rightptr = side;
    } else {
      Cur->Leftlen = static_cast<uint32_t>(count);
      Cur->Leftptr = side;
    }
    if (itemcnt == 1 && Commentcnt == comments) {
      Copyitem(s, t, side);
    } else {
      Copyside(s, t.Ofs, end, side, count);
    }
    Pos = end;
    return true;
  }

  // A rule after its "(": the header, the left side, the arrow, the right
  // side and the ")".
  bool Readrule() {
    Token t;
    for (;;) {  // the header
      if (!Next(State::Ruleheader, t)) return false;
      if (t.Kind == Tokenkind::String || t.Kind == Tokenkind::Code) break;
      const uint8_t c = Text[t.Ofs];
      if (t.Kind == Tokenkind::Byte && c == '$') {
        Cur->Isterm = true;
        Pos = t.End;
      } else if (t.Kind == Tokenkind::Byte && c == 'p') {
        uint32_t prio;
        const uint64_t e = Readdigits(Text, Size, t.End, prio);
        if (e == Size) return Ended(State::Priodigits);
        if (e == t.End) Fail(e + 1, State::Priodigits);  // at the byte after "p"
        Cur->Prio = prio;
        Pos = e;
      } else {
        Fail(t.Ofs + 1, State::Ruleheader);
      }
    }
    if (!Readside(Leftside, t)) return false;
    Pos += 2;                        // the arrow
    t = Readtoken(Text, Size, Pos);  // only blanks may stand before the right side
    if (t.Kind == Tokenkind::End) return Ended(State::Rightstart);
    if (t.Kind != Tokenkind::String && t.Kind != Tokenkind::Code)
      Fail(t.Ofs + 1, State::Rightstart);
    if (!Readside(Rightside, t)) return false;
    ++Pos;  // the ")"
    Complete = Cur;
    return true;
  }

  void Run() {
    for (;;) {
      Token t;
      if (!Next(State::Betweenrules, t)) return;
      const uint8_t c = Text[t.Ofs];
      Pos = t.End;
      if (t.Kind == Tokenkind::Byte && c == '(') {
        Startrule(t.Ofs);
        if (!Readrule()) return;
      } else if (t.Kind == Tokenkind::Byte && c == '[') {
        if (Watch != nullptr) Watch->Disabledstart(t.Ofs);
        if (!Skipdisabled()) return;
      } else {
        Fail(t.Ofs + 1, State::Betweenrules);
      }
    }
  }
};

}  // namespace

uint8_t* Ruletext = nullptr;
const Parseobserver* Parseobserverptr = nullptr;

void Filerules(const uint8_t* text, uint64_t size) {
  Parser p = {};
  p.Text = text;
  p.Size = size;
  p.Watch = Parseobserverptr;
  p.Cur = Openrulelist();
  p.Complete = Fstruleptr;  // the head sentinel
  p.Run();
  // The end of the text. A rule it left incomplete (or the record made ready
  // for a first rule that never came) is dropped.
  if (p.Watch != nullptr) p.Watch->Parsestopped({size, p.Endstate, p.Back, false});
  if (p.Cur != p.Complete) Releaserule(p.Cur);
  Closerulelist(p.Complete);
}

uint64_t Ruletextsize = 0;

namespace {
// Bytes allocated for Ruletext; 0 when it holds the block of a 0-byte
// request, which is not to be freed.
uint64_t Ruletextroom = 0;
}  // namespace

void Loadruletext(bool readtoend) {
  const driver::Settingsrecord& s = driver::Settings;
  // A failure ends the run inside the report, unless a program that goes on
  // after it (driver::Runerrorhook) leaves this routine by throwing: then
  // the file variable's bound name is given back here.
  struct Filescope {
    files::Fdr F;
    ~Filescope() { files::DoneFDR(F); }
  } scope;
  files::Fdr& f = scope.F;
  files::InitFDR(f, "Rulefile", 1);
  files::Assign(f, s.Rulefilename.Ptr, s.Rulefilename.Len);
  driver::Checkinoutres();
  files::Reset(f);
  driver::Checkinoutres();
  int64_t size = files::GetSize(f);
  bool readall = false;
  if (readtoend && driver::InOutRes == driver::Errgetsize) {
    driver::Setinoutres(0, {nullptr, 0, false}, 0);  // a pipe: read it all
    readall = true;
  }
  driver::Checkinoutres();

  uint64_t n = size > 0 ? static_cast<uint64_t>(size) : 0;
  if (readall) n = s.Chbufelmnum;
  if (n > SIZE_MAX) driver::Reportoutofheap(n);
  Ruletext = static_cast<uint8_t*>(driver::Getbulkmemory(static_cast<size_t>(n)));
  Ruletextroom = n;
  // Reading stops once the text holds its n bytes; a file that delivers
  // fewer is parsed as far as it was read. A text read to its end doubles
  // its room whenever it is full.
  uint64_t filled = 0;
  for (;;) {
    if (filled == n) {
      if (!readall) break;
      uint64_t room = n * 2;
      if (room > SIZE_MAX) driver::Reportoutofheap(room);
      auto* grown = static_cast<uint8_t*>(driver::Getbulkmemory(static_cast<size_t>(room)));
      std::memcpy(grown, Ruletext, static_cast<size_t>(filled));
      driver::Freeheapmemory(Ruletext);
      Ruletext = grown;
      Ruletextroom = room;
      n = room;
    }
    uint64_t ask = n - filled;
    if (ask > s.Chbufelmnum) ask = s.Chbufelmnum;
    uint32_t got;
    files::BlockRead(f, Ruletext + filled, static_cast<uint32_t>(ask), got);
    driver::Checkinoutres();
    if (got == 0) break;
    filled += got;
  }
  Ruletextsize = filled;
  files::Close(f);
  driver::Checkinoutres();
  files::DoneFDR(f);
  driver::Checkinoutres();
}

void Readrulefile() {
  Loadruletext(false);
  Makerulelist();
}

void Releaseruletext() {
  // A text without room of its own was lent from outside.
  if (Ruletextroom != 0) driver::Freeheapmemory(Ruletext);
  Ruletext = nullptr;
  Ruletextsize = 0;
  Ruletextroom = 0;
}

void Parseruletext() { Filerules(Ruletext, Ruletextsize); }

void Makerulelist() {
  const driver::Settingsrecord& s = driver::Settings;
  Parseruletext();
  if (s.Issort) Sortrules();
  Releasesentinels();
  if (s.Ischeck) Checkrules();
}

}  // namespace rules
