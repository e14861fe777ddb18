// The word as plain bytes: copied out of the word store, put into it in
// place of the word, compared with it.
#ifndef TAVRI_TRACE_WORDCOPY_H_
#define TAVRI_TRACE_WORDCOPY_H_

#include <cstdint>

#include "driver/growarray.h"

namespace trace {

// Copies the word, of len bytes, into out (its old contents go).
void Copyword(driver::Growarray<uint8_t>& out, uint64_t len);

// Copies the word into out, its length not known before: one walk.
// Returns the length.
uint64_t Copywholeword(driver::Growarray<uint8_t>& out);

// The word's length, by walking it.
uint64_t Walkwordlength();

// Makes the n bytes at p the word: the nodes of the word go to the free-node
// list and come back from it for the new one. Sets the run length (runlength.h).
void Replaceword(const uint8_t* p, uint64_t n);

// Whether the word is the n bytes at p.
bool Isword(const uint8_t* p, uint64_t n);

}  // namespace trace

#endif  // TAVRI_TRACE_WORDCOPY_H_
