/*
 * Walks a rule text once, byte by byte, through a state machine that writes a class letter for
 * each byte as it goes. The first fault ends the walk, while a code without digits is only
 * remembered and held back until its side ends. Letters are therefore provisional: after the walk
 * the settled count is fixed, the byte there becomes E and everything behind it is wiped back to
 * "?". A text that ends in the middle of a token is judged last, from the state the walk stopped
 * in.
 */
#include "ruleclasses.h"

#include <algorithm>

namespace ruleclasses {

namespace {

// Each state says what the next byte may be. The left and right sides have separate states because
// "=" ends the first and ")" the second, and Ruleheader is apart from Leftitems because "$" and
// "p" are accepted only before the first item.
enum class State {
  Betweenrules,
  Disabledrule,
  Disabledquote,
  Commentstart,
  Linecomment,
  Blockcomment,
  Blockslash,
  Ruleheader,
  Priodigits,
  Leftitems,
  Leftstring,
  Leftcode,
  Leftarrow,
  Rightstart,
  Rightitems,
  Rightstring,
  Rightcode
};

// Just tab, LF, CR and space; vertical tab and form feed, which std::isspace accepts, are faults
// between items.
bool Isblank(unsigned char c) { return c == 9 || c == 10 || c == 13 || c == 32; }
bool Isdigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

Classified Classifyrules(const std::string& text) {
  Classified res{std::string(text.size(), '?'), text.size(), 0};
  std::string& cls = res.Classes;
  State state = State::Betweenrules;
  State backstate = State::Betweenrules;  // where a comment returns to
  size_t tokstart = 0;                    // the "-", "p", "#" or "=" just read
  size_t digitcnt = 0;                    // digits after that "p" or "#"
  const size_t none = text.size();
  // The value none lies past every index, so taking the minimum with it changes nothing while no
  // such "#" is pending.
  size_t emptycode = none;  // first "#" without digits in the current side

  // Ends the walk at a fault found at byte at, in the token from first on.
  auto fault = [&](size_t first, size_t at) {
    // The offset is 1-based and so never 0 here, which is what stops both loops. In "(# x" the x
    // at index 3 gives offset 4, but the pending "#" at index 1 lowers the settled count to 1.
    res.Faultoffset = at + 1;
    res.Settledcnt = std::min(first, emptycode);
  };
  // The end of a side: an empty code in it is reported now.
  auto endside = [&]() {
    if (emptycode == none) return true;
    // In "(#=>" the "#" has index 1, so the offset is 3, the "=" counted from 1, although the walk
    // has reached the ">".
    res.Faultoffset = emptycode + 2;  // at the byte after the "#"
    res.Settledcnt = emptycode;
    return false;
  };
  auto comment = [&](size_t i, State back) {
    tokstart = i;
    backstate = back;
    state = State::Commentstart;
  };

  for (size_t i = 0; i < text.size() && res.Faultoffset == 0; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool again = true;  // a digit run ends on a byte that is read again
    // Runs at most twice a byte: the states that take over after a digit run never ask for another
    // reading.
    while (again && res.Faultoffset == 0) {
      again = false;
      switch (state) {
        case State::Betweenrules:
          if (c == '(') {
            cls[i] = 'R';
            state = State::Ruleheader;
          } else if (c == '[') {
            cls[i] = 'D';
            state = State::Disabledrule;
          } else if (c == '-') comment(i, State::Betweenrules);
          else if (Isblank(c)) cls[i] = '.';
          else fault(i, i);
          break;
        case State::Disabledrule:  // up to the first ")" outside quotes
          cls[i] = 'D';
          if (c == '"') state = State::Disabledquote;
          else if (c == ')') state = State::Betweenrules;
          break;
        case State::Disabledquote:
          cls[i] = 'D';
          if (c == '"') state = State::Disabledrule;
          break;
        case State::Commentstart:
          if (c == '-') {
            // Only the second byte tells which comment it is, so the "-" gets its letter here,
            // late.
            cls[tokstart] = cls[i] = 'L';
            state = State::Linecomment;
          } else if (c == '/') {
            cls[tokstart] = cls[i] = 'B';
            state = State::Blockcomment;
          } else fault(tokstart, i);
          break;
        case State::Linecomment:
          cls[i] = 'L';
          if (c == '\n') state = backstate;
          break;
        case State::Blockcomment:  // the "/" of "-/" cannot close it
          cls[i] = 'B';
          if (c == '/') state = State::Blockslash;
          break;
        case State::Blockslash:
          cls[i] = 'B';
          if (c == '-') state = backstate;
          else if (c != '/') state = State::Blockcomment;
          break;
        case State::Ruleheader:
          if (c == '$') cls[i] = 'T';
          else if (c == 'p') {
            cls[i] = 'P';
            tokstart = i;
            digitcnt = 0;
            state = State::Priodigits;
          } else if (c == '"') {
            cls[i] = 'S';
            emptycode = none;
            state = State::Leftstring;
          } else if (c == '#') {
            cls[i] = 'C';
            emptycode = none;
            tokstart = i;
            digitcnt = 0;
            state = State::Leftcode;
          } else if (c == '-') comment(i, State::Ruleheader);
          else if (Isblank(c)) cls[i] = '.';
          else fault(i, i);
          break;
        case State::Priodigits:
          // In "p12$" the "$" ends the number and is read again as part of the header; in "p$" it
          // is the fault, and the "p" becomes the E.
          if (Isdigit(c)) {
            cls[i] = 'P';
            ++digitcnt;
          } else if (digitcnt == 0) fault(tokstart, i);
          else {
            state = State::Ruleheader;
            again = true;
          }
          break;
        case State::Leftstring:
        case State::Rightstring:
          cls[i] = 'S';
          // There is no escape: the next quote ends the string, and any other byte, even ")" or a
          // line end, belongs to it.
          if (c == '"') state = state == State::Leftstring ? State::Leftitems : State::Rightitems;
          break;
        case State::Leftcode:
        case State::Rightcode:
          if (Isdigit(c)) {
            cls[i] = 'C';
            ++digitcnt;
            break;
          }
          // Only the first such "#" of a side is kept, and the walk goes on, since a fault met
          // before the side ends is reported instead.
          if (digitcnt == 0 && emptycode == none) emptycode = tokstart;
          state = state == State::Leftcode ? State::Leftitems : State::Rightitems;
          again = true;
          break;
        case State::Leftitems:
          if (c == '"') {
            cls[i] = 'S';
            state = State::Leftstring;
          } else if (c == '#') {
            cls[i] = 'C';
            tokstart = i;
            digitcnt = 0;
            state = State::Leftcode;
          } else if (c == '=') {
            cls[i] = 'A';
            tokstart = i;
            state = State::Leftarrow;
          } else if (c == '-') comment(i, State::Leftitems);
          else if (Isblank(c)) cls[i] = '.';
          else fault(i, i);
          break;
        case State::Leftarrow:
          if (c != '>') fault(tokstart, i);
          else if (endside()) {
            cls[i] = 'A';
            state = State::Rightstart;
          }
          break;
        case State::Rightstart:  // no comment before the first item
          if (c == '"') {
            cls[i] = 'S';
            emptycode = none;
            state = State::Rightstring;
          } else if (c == '#') {
            cls[i] = 'C';
            emptycode = none;
            tokstart = i;
            digitcnt = 0;
            state = State::Rightcode;
          } else if (Isblank(c)) cls[i] = '.';
          else fault(i, i);
          break;
        case State::Rightitems:
          if (c == '"') {
            cls[i] = 'S';
            state = State::Rightstring;
          } else if (c == '#') {
            cls[i] = 'C';
            tokstart = i;
            digitcnt = 0;
            state = State::Rightcode;
          } else if (c == ')') {
            // When this fails, the offset is set and the walk ends here, so neither the letter nor
            // the state matters any more.
            if (endside()) {
              cls[i] = 'R';
              state = State::Betweenrules;
            }
          } else if (c == '-') comment(i, State::Rightitems);
          else if (Isblank(c)) cls[i] = '.';
          else fault(i, i);
          break;
      }
    }
  }
  // A "#" without digits whose side the text does not finish.
  if (res.Faultoffset == 0 && emptycode != none) res.Settledcnt = emptycode;
  // A token cut off by the end of the text ("-", "p", "#" or "=" without
  // what must follow) is no fault for tavri, but an editor marks it.
  if (res.Faultoffset == 0) {
    // An unclosed string, comment or rule does not count as cut, nor does "p1", which has its
    // digit.
    bool iscut = state == State::Commentstart || state == State::Leftarrow ||
                 (digitcnt == 0 && (state == State::Priodigits || state == State::Leftcode ||
                                    state == State::Rightcode));
    // The minimum keeps an earlier empty code in front: "(##" has one at index 1 and the cut "#"
    // at index 2, so 1 stays and the result is "RE?".
    if (iscut) res.Settledcnt = std::min(res.Settledcnt, tokstart);
  }
  if (res.Settledcnt < text.size()) {
    // Overwrites the letter the token got when it was first read. An empty text never comes here,
    // as its settled count equals its size.
    cls[res.Settledcnt] = 'E';
    std::fill(cls.begin() + static_cast<std::ptrdiff_t>(res.Settledcnt) + 1, cls.end(), '?');
  }
  return res;
}

}  // namespace ruleclasses
