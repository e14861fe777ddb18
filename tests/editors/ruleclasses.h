// What an editor should show for each byte of a rule text: a reference
// for the syntax files under editors/, made by walking the text through
// the same states as tavri's rule parser.
#ifndef TAVRI_TESTS_EDITORS_RULECLASSES_H_
#define TAVRI_TESTS_EDITORS_RULECLASSES_H_

#include <cstddef>
#include <string>

namespace ruleclasses {

// The class letters, one a byte:
//   .  blank (between rules or between the parts of a rule)
//   R  the ( and ) of a rule        S  a string, its quotes included
//   C  a character code #N          A  the arrow =>
//   P  a priority pN                T  the terminating marker $
//   L  a line comment, -- to LF     B  a block comment, -/ to /-
//   D  a disabled rule, [ to )      E  where tavri's parser stops
//   ?  after the fault: not settled
struct Classified {
  std::string Classes;  // one letter for each byte of the text
  size_t Settledcnt;    // the bytes from the start whose class is settled:
                        // all of them, or those before the fault's token
  size_t Faultoffset;   // 1-based offset that tavri reports, 0 if none
};

// Classifies text. A fault marks the first byte of its token (the "-" of
// a bad comment, the "p" or "#" before a missing number, the "=" of a
// broken arrow, or else the byte itself) as E and leaves what follows
// unsettled. A "#" without digits settles nothing from itself on, even
// where the text ends before tavri would report it: an editor marks it at
// once.
Classified Classifyrules(const std::string& text);

}  // namespace ruleclasses

#endif  // TAVRI_TESTS_EDITORS_RULECLASSES_H_
