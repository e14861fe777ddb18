// Places in a text such as a rule file: the line and column of a byte
// offset. LF, CR LF and a lone CR each end a line; lines and columns count
// from 1 and a column counts bytes, so the byte after a line end is at
// column 1 of the next line.
#ifndef TAVRI_RULES_TEXTPLACE_H_
#define TAVRI_RULES_TEXTPLACE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rules {

struct Textplace {
  uint64_t Line;
  uint64_t Column;
};

// Whether byte i of the text ends a line: an LF, or a CR that no LF
// follows (the CR of CR LF ends nothing, its LF does).
// REQUIRES: i < size.
inline bool Endsline(const uint8_t* text, uint64_t size, uint64_t i) {
  return text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n'));
}

// The place of the byte at offset ofs; ofs may be size (the end of the
// text). Reads the text up to ofs.
Textplace Placeat(const uint8_t* text, uint64_t size, uint64_t ofs);

// The places of cnt offsets in one pass over the text: places[i] for
// offsets[i]. The offsets may come in any order and repeat; each is at
// most size.
void Findplaces(const uint8_t* text, uint64_t size, const uint64_t* offsets, uint64_t cnt,
                Textplace* places);

// For many questions about one text: the offsets at which its lines
// begin, 0 first, in ascending order.
void Findlinestarts(const uint8_t* text, uint64_t size, std::vector<uint64_t>& starts);

// A place as every program writes it, LINE:COLUMN, into buf, which has room
// for Placebytes; gives the bytes written. Without a string, for a million
// places in a report.
constexpr size_t Placebytes = 41;
size_t Formatplace(const Textplace& p, char* buf);

// The same as a string.
std::string Placetext(const Textplace& p);

}  // namespace rules

#endif  // TAVRI_RULES_TEXTPLACE_H_
