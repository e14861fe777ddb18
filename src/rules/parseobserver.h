// What the rule text parser can tell a watcher: where each rule, comment
// and disabled rule starts, and where and in which state the parse stopped,
// at an error or at the end of the text. tavri sets no watcher; a checker
// of rule files does.
#ifndef TAVRI_RULES_PARSEOBSERVER_H_
#define TAVRI_RULES_PARSEOBSERVER_H_

#include <cstdint>

namespace rules {

// The states of the parser. Each side of a rule is read twice: a count pass
// that checks it, then a copy pass over the same bytes.
enum class Parsestate : uint8_t {
  Betweenrules,
  Disabledrule,   // inside "[ ... )"
  Disabledquote,  // inside a quoted stretch of a disabled rule
  Commentstart,   // after "-"
  Linecomment,    // after "--", up to LF
  Blockcomment,   // after "-/", up to "/-"
  Blockslash,     // a "/" inside a block comment
  Ruleheader,     // "$" and "pN" before the left side
  Priodigits,     // the digits after "p"
  Leftcountstring,
  Leftcountcode,
  Leftcountitems,
  Leftcountarrow,  // after "=" in the count pass
  Leftcopyitems,
  Leftcopystring,
  Leftcopycode,
  Leftcopyarrow,  // after "=" in the copy pass
  Rightstart,     // after "=>": blanks only
  Rightcountstring,
  Rightcountcode,
  Rightcountitems,
  Rightcopyitems,
  Rightcopystring,
  Rightcopycode,
};

constexpr int Parsestatecnt = static_cast<int>(Parsestate::Rightcopycode) + 1;

// Where and how a parse stopped.
struct Parsestop {
  // Bytes read when it stopped. For an error this is the offset that the
  // parse error message names: the 1-based position of the byte at fault.
  // At the end of the text it is the size of the text.
  uint64_t Position;
  Parsestate State;      // the state that met that byte, or waited for more
  Parsestate Backstate;  // where a comment returns to; set in comment states
  bool Iserror;
};

// Called only at these events, never per byte. Offsets count from 0. A
// comment inside a side is read twice, so it is reported twice.
struct Parseobserver {
  void (*Rulestart)(uint64_t ofs);                   // its "("
  void (*Commentstart)(uint64_t ofs, bool isblock);  // the "-" of "--" or "-/"
  void (*Disabledstart)(uint64_t ofs);               // its "["
  // The parse stops. On an error it is called before the error message: a
  // watcher that wants the program to go on leaves it by throwing, and the
  // rule list is then left as far as it was built (the head sentinel and
  // the records behind it, the last one's link null). If it returns, the
  // parse error ends the run as usual.
  void (*Parsestopped)(const Parsestop& stop);
};

// The watcher of the next parse; null in tavri.
extern const Parseobserver* Parseobserverptr;

}  // namespace rules

#endif  // TAVRI_RULES_PARSEOBSERVER_H_
