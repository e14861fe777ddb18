// Rule text parser.
//
// The text is read byte by byte by a state machine. Each side of a rule is
// read twice: a count pass that checks its syntax and counts its bytes, and
// a copy pass over the same bytes that stores them into storage of exactly
// that size. The end of the text ends the parse in any state. A watcher
// (parseobserver.h), when one is set, hears of each rule, comment and
// disabled rule as it starts and of where the parse stopped; nothing is
// counted for it per byte.
#include "rules/ruleparser.h"

#include <cstdlib>
#include <cstring>

#include "driver/diagnostics.h"
#include "driver/heap.h"
#include "driver/settings.h"
#include "files/bytefile.h"
#include "rules/parseobserver.h"
#include "rules/rulelist.h"
#include "rules/ruleorder.h"
#include "rules/ruleparser_internal.h"

namespace rules {

namespace {

using State = Parsestate;

bool Isblank(uint8_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }
bool Isdigit(uint8_t c) { return c >= '0' && c <= '9'; }

// A run of decimal digits; its value is taken modulo 2^32.
struct Digitrun {
  uint32_t Value;
  uint64_t Cnt;
  void Clear() {
    Value = 0;
    Cnt = 0;
  }
  void Append(uint8_t c) {
    Value = Value * 10u + static_cast<uint32_t>(c - '0');
    ++Cnt;
  }
};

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

}  // namespace

uint8_t* Ruletext = nullptr;
const Parseobserver* Parseobserverptr = nullptr;

void Filerules(const uint8_t* text, uint64_t size) {
  Rule* cur = Openrulelist();   // the record being filled or filled last
  Rule* complete = Fstruleptr;  // the last record whose ")" was read
  bool started = false;
  State state = State::Betweenrules;
  State back = State::Betweenrules;  // where a comment returns to
  uint64_t pos = 0;
  uint64_t sidestart = 0;
  uint64_t count = 0;  // bytes counted in the side being read
  uint8_t* side = nullptr;
  uint64_t widx = 0;  // write index of the copy pass
  Digitrun run = {0, 0};
  uint8_t c = 0;
  bool reread = false;  // examine the current byte again
  const Parseobserver* watch = Parseobserverptr;

  auto store = [&](uint8_t b) {
    if (widx < count) side[widx] = b;
    ++widx;
  };

  for (;;) {
    if (!reread) {
      if (pos == size) break;
      c = text[pos++];
    }
    reread = false;
    switch (state) {
      case State::Betweenrules:
        if (c == '(') {
          if (!started) {
            cur->Prio = 0;
          } else {
            uint32_t prio = cur->Prio + 1u;
            cur = Appendrule(cur);
            cur->Prio = prio;
          }
          cur->Isterm = false;
          cur->Textofs = pos - 1;
          started = true;
          state = State::Ruleheader;
          if (watch != nullptr) watch->Rulestart(pos - 1);
        } else if (c == '[') {
          state = State::Disabledrule;
          if (watch != nullptr) watch->Disabledstart(pos - 1);
        } else if (c == '-') {
          back = State::Betweenrules;
          state = State::Commentstart;
        } else if (!Isblank(c)) {
          Parseerror(pos, state, back);
        }
        break;
      case State::Disabledrule:
        if (c == '"') state = State::Disabledquote;
        else if (c == ')') state = State::Betweenrules;
        break;
      case State::Disabledquote:
        if (c == '"') state = State::Disabledrule;
        break;
      case State::Commentstart:
        if (c == '-') state = State::Linecomment;
        else if (c == '/') state = State::Blockcomment;
        else Parseerror(pos, state, back);
        if (watch != nullptr) watch->Commentstart(pos - 2, c == '/');
        break;
      case State::Linecomment:
        if (c == 10) state = back;
        break;
      case State::Blockcomment:
        if (c == '/') state = State::Blockslash;
        break;
      case State::Blockslash:
        if (c == '-') state = back;
        else if (c != '/') state = State::Blockcomment;
        break;
      case State::Ruleheader:
        if (c == '$') {
          cur->Isterm = true;
        } else if (c == 'p') {
          run.Clear();
          state = State::Priodigits;
        } else if (c == '"' || c == '#') {
          sidestart = pos - 1;
          count = 0;
          state = c == '"' ? State::Leftcountstring : State::Leftcountcode;
        } else if (c == '-') {
          back = State::Ruleheader;
          state = State::Commentstart;
        } else if (!Isblank(c)) {
          Parseerror(pos, state, back);
        }
        break;
      case State::Priodigits:
        if (Isdigit(c)) {
          run.Append(c);
        } else {
          if (run.Cnt == 0) Parseerror(pos, state, back);
          cur->Prio = run.Value;
          state = State::Ruleheader;
          reread = true;
        }
        break;

      // Left side, count pass.
      case State::Leftcountstring:
        if (c == '"') state = State::Leftcountitems;
        else ++count;
        break;
      case State::Leftcountcode:
        if (!Isdigit(c)) {
          ++count;
          state = State::Leftcountitems;
          reread = true;
        }
        break;
      case State::Leftcountitems:
        if (c == '"') state = State::Leftcountstring;
        else if (c == '#') state = State::Leftcountcode;
        else if (c == '=') state = State::Leftcountarrow;
        else if (c == '-') {
          back = State::Leftcountitems;
          state = State::Commentstart;
        } else if (!Isblank(c)) Parseerror(pos, state, back);
        break;
      case State::Leftcountarrow:
        if (c != '>') Parseerror(pos, state, back);
        pos = sidestart;
        side = Getsidememory(count);
        cur->Leftlen = static_cast<uint32_t>(count);
        cur->Leftptr = side;
        widx = 0;
        state = State::Leftcopyitems;
        break;

      // Left side, copy pass.
      case State::Leftcopyitems:
        if (c == '"') state = State::Leftcopystring;
        else if (c == '#') {
          run.Clear();
          state = State::Leftcopycode;
        } else if (c == '=') state = State::Leftcopyarrow;
        else if (c == '-') {
          back = State::Leftcopyitems;
          state = State::Commentstart;
        } else if (!Isblank(c)) Parseerror(pos, state, back);
        break;
      case State::Leftcopystring:
        if (c == '"') state = State::Leftcopyitems;
        else store(c);
        break;
      case State::Leftcopycode:
        if (Isdigit(c)) {
          run.Append(c);
        } else {
          if (run.Cnt == 0) Parseerror(pos, state, back);
          store(static_cast<uint8_t>(run.Value));
          state = State::Leftcopyitems;
          reread = true;
        }
        break;
      case State::Leftcopyarrow:
        if (c != '>') Parseerror(pos, state, back);
        state = State::Rightstart;
        break;

      // Right side.
      case State::Rightstart:
        if (c == '"' || c == '#') {
          sidestart = pos - 1;
          count = 0;
          state = c == '"' ? State::Rightcountstring : State::Rightcountcode;
        } else if (!Isblank(c)) {
          Parseerror(pos, state, back);  // a comment may not stand here
        }
        break;
      case State::Rightcountstring:
        if (c == '"') state = State::Rightcountitems;
        else ++count;
        break;
      case State::Rightcountcode:
        if (!Isdigit(c)) {
          ++count;
          state = State::Rightcountitems;
          reread = true;
        }
        break;
      case State::Rightcountitems:
        if (c == '"') state = State::Rightcountstring;
        else if (c == '#') state = State::Rightcountcode;
        else if (c == ')') {
          pos = sidestart;
          side = Getsidememory(count);
          cur->Rightlen = static_cast<uint32_t>(count);
          cur->Rightptr = side;
          widx = 0;
          state = State::Rightcopyitems;
        } else if (c == '-') {
          back = State::Rightcountitems;
          state = State::Commentstart;
        } else if (!Isblank(c)) Parseerror(pos, state, back);
        break;
      case State::Rightcopyitems:
        if (c == '"') state = State::Rightcopystring;
        else if (c == '#') {
          run.Clear();
          state = State::Rightcopycode;
        } else if (c == ')') {
          complete = cur;
          state = State::Betweenrules;
        } else if (c == '-') {
          back = State::Rightcopyitems;
          state = State::Commentstart;
        } else if (!Isblank(c)) Parseerror(pos, state, back);
        break;
      case State::Rightcopystring:
        if (c == '"') state = State::Rightcopyitems;
        else store(c);
        break;
      case State::Rightcopycode:
        if (Isdigit(c)) {
          run.Append(c);
        } else {
          if (run.Cnt == 0) Parseerror(pos, state, back);
          store(static_cast<uint8_t>(run.Value));
          state = State::Rightcopyitems;
          reread = true;
        }
        break;
    }
  }

  // The end of the text. A rule it left incomplete (or the record made ready
  // for a first rule that never came) is dropped.
  if (watch != nullptr) watch->Parsestopped({pos, state, back, false});
  if (cur != complete) Releaserule(cur);
  Closerulelist(complete);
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
