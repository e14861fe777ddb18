// Words in the report lines of tavri-test: a window around a position,
// shown as the trace shows words.
#ifndef TAVRI_CASES_WORDWINDOW_H_
#define TAVRI_CASES_WORDWINDOW_H_

#include <cstdint>
#include <string>

namespace cases {

// Columns of each word window in a report line.
constexpr uint64_t Windowwidth = 40;

// The window of Windowwidth columns of the n bytes at p around position
// mark: printable ASCII as it is, #N for the other bytes, "..." where the
// word goes on; when ismarked the byte at mark stands between [ and ]
// ("[]" at the end of the word).
std::string Windowtext(const uint8_t* p, uint64_t n, uint64_t mark, bool ismarked);

// The same for a word of len bytes of which p holds those from position
// start on, at least the ones the window can show (text::Gatherfrom and
// text::Gatherto of Windowwidth).
std::string Windowtext(const uint8_t* p, uint64_t start, uint64_t len, uint64_t mark,
                       bool ismarked);

}  // namespace cases

#endif  // TAVRI_CASES_WORDWINDOW_H_
