// Test seams of the word subsystem: views into the step loop and the
// direct scan that only tests use.
#ifndef TAVRI_WORD_WORD_TESTING_H_
#define TAVRI_WORD_WORD_TESTING_H_

#include <string>

#include "word/stepreport.h"

namespace word {

// Direct scan for one rule: the leftmost occurrence of its left side,
// overlapping candidates included, searched from the head of the word.
// Returns whether the rule applies; a rule with an empty left side always
// does, at the head (Matchptr is then the first node, 0 for the empty word).
bool Gotmatchpos(const rules::Rule* r, Matchpos& m);

// Checks everything the step loop keeps of the word against the word: the
// walk's position, the records, segments, checkpoints and ring entries.
bool Checksteploop();

// Whether the plain scan still makes the interpreter's steps (the step
// loop has not begun).
bool Isplainscanning();

// The automaton as text, a line a state: its number, the rule it reports
// with the length of its left side, its depth, and the bytes that lead to
// other states than the start.
std::string Dumpautomaton();

}  // namespace word

#endif  // TAVRI_WORD_WORD_TESTING_H_
