/*
 * Callbacks handed to the parser fill the one global Parsed while rules::Parseruletext runs, and
 * an error stop throws through the parser back to Parsewatched. The watcher is set only for the
 * length of that call. Each new parse overwrites the record, so it must be read before the next
 * one.
 */
#include "lint/parsewatch.h"

#include "rules/ruleparser.h"

namespace lint {

Parserecord Parsed;

namespace {

// Thrown by the watcher at a parse error, caught in Parsewatched.
struct Parsefailed {};

void Notestart(uint64_t ofs) { Parsed.Rulestarts.push_back(ofs); }

void Notecomment(uint64_t ofs, bool isblock) {
  Parsed.Hascomment = true;
  Parsed.Lastcommentstart = ofs;
  if (!isblock) Parsed.Linecommentstarts.push_back(ofs);
}

void Notedisabled(uint64_t ofs) { Parsed.Disabledstarts.push_back(ofs); }

void Notestop(const rules::Parsestop& stop) {
  // Stored before the throw, so that the place of the error is in Parsed when Parsewatched returns
  // false.
  Parsed.Stop = stop;
  if (stop.Iserror) throw Parsefailed{};
}

constexpr rules::Parseobserver Watcher = {Notestart, Notecomment, Notedisabled, Notestop};

// Sets the watcher for one parse, and takes it away however the parse ends.
struct Watchscope {
  Watchscope() { rules::Parseobserverptr = &Watcher; }
  ~Watchscope() { rules::Parseobserverptr = nullptr; }
};

}  // namespace

bool Isrulestate(rules::Parsestate s) {
  using rules::Parsestate;
  switch (s) {
    case Parsestate::Betweenrules:
    case Parsestate::Disabledrule:
    case Parsestate::Disabledquote:
    case Parsestate::Commentstart:
    case Parsestate::Linecomment:
    case Parsestate::Blockcomment:
    case Parsestate::Blockslash: return false;
    // A state not listed above counts as inside a rule.
    default: return true;
  }
}

bool Parsewatched() {
  Parsed.Rulestarts.clear();
  Parsed.Disabledstarts.clear();
  Parsed.Linecommentstarts.clear();
  Parsed.Hascomment = false;
  Parsed.Lastcommentstart = 0;
  Parsed.Stop = {0, rules::Parsestate::Betweenrules, rules::Parsestate::Betweenrules, false};
  // Stands outside the try block, so the watcher is removed on both returns.
  Watchscope scope;
  try {
    rules::Parseruletext();
  } catch (const Parsefailed&) {
    return false;
  }
  return true;
}

}  // namespace lint
