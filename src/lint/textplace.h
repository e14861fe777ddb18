// Line and column of a byte of the loaded rule text (rules::Ruletext), and
// the line that holds it, answered from an index of the line starts: lines
// end as rules/textplace.h says, lines and columns count from 1, a column
// counts bytes. The index is built on the first question about a text, so
// a text without diagnostics costs nothing.
#ifndef TAVRI_LINT_TEXTPLACE_H_
#define TAVRI_LINT_TEXTPLACE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "rules/textplace.h"

namespace lint {

// The place of byte ofs; ofs may be the size of the text (its end).
rules::Textplace Placeof(uint64_t ofs);

// "LINE:COLUMN" of byte ofs (rules::Placetext), as places are named inside
// diagnostic texts.
std::string Placetext(uint64_t ofs);

// The line that holds byte ofs, without its line end: bytes [first, end).
void Lineof(uint64_t ofs, uint64_t& first, uint64_t& end);

// Drops the line index; the next question builds it for the text loaded
// then.
void Forgetlines();

}  // namespace lint

#endif  // TAVRI_LINT_TEXTPLACE_H_
