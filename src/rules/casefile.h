// Cases files: tables of words and the words a rule set should turn them
// into, written in the lexical form of rule files (strings without escapes,
// #N codes, "--" and "-/ ... /-" comments; tokenreader.h reads it for
// both). One case a parenthesised item:
//
//   (name "eleven" steps 500 "1011" => "1100")
//   ("" => "x") ("abc" => never) (steps 20 "a" => limit)
//
// The parser reads a whole text and stops at the first error, which it
// names by offset and text.
#ifndef TAVRI_RULES_CASEFILE_H_
#define TAVRI_RULES_CASEFILE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace rules {

// What a case expects of the run.
enum class Expectkind : uint8_t {
  Word,   // the run ends, with Expected as the word
  Limit,  // the step limit stops the run
  Never,  // the run is not seen to end: the step limit, the length limit
          // or a word that comes again
};

struct Case {
  uint64_t Line;     // line of its "(" (from 1)
  uint64_t Ordinal;  // its number in its file, from 1
  bool Isnamed;
  std::string Name;  // bytes of its name; its number when not named
  std::string Word;  // the word at the start
  Expectkind Kind;
  std::string Expected;  // for Expectkind::Word
  bool Haslimit;         // a step limit of its own
  uint64_t Limit;
  uint64_t Textofs;  // offset of its "(" in the text
};

struct Caseerror {
  uint64_t Ofs;      // the byte at fault, from 0; the size for the end
  std::string Text;  // places in it are written LINE:COLUMN
};

// Parses size bytes of cases text, appending its cases to out. Returns
// false at the first error, described in err, with out as it was.
bool Parsecases(const uint8_t* text, uint64_t size, std::vector<Case>& out, Caseerror& err);

}  // namespace rules

#endif  // TAVRI_RULES_CASEFILE_H_
