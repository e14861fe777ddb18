// The word store: the word as a singly linked chain of one-byte nodes,
// carved from node blocks of Chbufelmnum nodes, every block recorded in the
// block registry, and a free-node list that rewrites give nodes to and take
// them from. Nothing is given back before Resetwordstore, which a program
// that runs many words calls between two of them.
//
// All node blocks are carved from one reserved address range, and a node is
// named by its 32-bit index in that range (0 names no node), so a node takes
// five bytes: the index of the next node and the character. Where address
// space cannot be reserved (driver/platform.h), the range is one heap block
// that moves as it grows: Nodebase can change whenever nodes are added, and
// code that keeps it in a local reads it again after adding nodes.
#ifndef TAVRI_WORD_WORDSTORE_H_
#define TAVRI_WORD_WORDSTORE_H_

#include <cstdint>

namespace word {

using Chlstref = uint32_t;  // index of a node; 0 is the null reference

constexpr uint64_t Nopos = ~uint64_t{0};  // no position in the word

struct [[gnu::packed]] Chlstelm {
  Chlstref Nextptr;  // next node of the same chain, 0 ends it
  uint8_t Ch;        // one character of the word
};
static_assert(sizeof(Chlstelm) == 5, "a node is five bytes");

// One element of the block registry: up to 32 blocks in allocation order.
struct Ptrlstelm {
  Ptrlstelm* Nextptr;  // next registry element; not read in the newest
  Chlstref Ptrs[32];   // slot k (1 to 32) at Ptrs[k - 1]: node 0 of a block
};

extern Chlstelm* Nodebase;          // node r is Nodebase[r]
extern Chlstref Fstchlstelmptr;     // first node of the word, 0: empty word
extern Chlstref Fstempchlstelmptr;  // top of the free-node list
extern Ptrlstelm* Fstptrlstelmptr;  // first registry element
extern Ptrlstelm* Wrkptrlstelmptr;  // newest registry element
extern uint32_t Ptrcnt;             // slots used in the newest element

// Below the nodes linked from Fstempchlstelmptr the free-node list goes on
// with a run of nodes of one block that were put on it in ascending order
// but never touched: Endfreshchlstelmptr - 1 down to Fstfreshchlstelmptr.
// The list hands them out in exactly that order, without first writing a
// link into each, so a large block costs memory only as it is used.
extern Chlstref Fstfreshchlstelmptr;
extern Chlstref Endfreshchlstelmptr;

// Nodes carved out of the reserved range so far, the null node included:
// every node whose index is below this number can be read.
uint64_t Usednodecnt();

// A fresh node block of count nodes; returns the index of its node 0. The
// nodes' contents are undefined. Fails with the out-of-memory report.
Chlstref Getchlstmemory(uint32_t count);

// The buffer of Chbufelmnum bytes through which the loader and the writer
// move the word, allocated on first use. Only what a transfer fills of it
// is ever touched.
uint8_t* Gettransferbuffer();

// Adds a block of Chbufelmnum nodes, records it in the registry and returns
// the index of its node 0.
Chlstref Addchlstblock();

// Puts nodes first, first + 1, ..., end - 1 on the free-node list, in this
// ascending order, so that end - 1 is handed out first.
// REQUIRES: the free-node list is empty; the nodes are of one block.
void Putempchlstrun(Chlstref first, Chlstref end);

// Pushes node r onto the free-node list. Its character is kept.
inline void Putempchlstelm(Chlstref r) {
  Nodebase[r].Nextptr = Fstempchlstelmptr;
  Fstempchlstelmptr = r;
}

// Takes a node off the free-node list when the linked part is empty.
Chlstref Getempchlstelmslow();

// Takes the node on top of the free-node list, adding and threading a fresh
// block when the list is empty. The caller sets its link and character.
inline Chlstref Getempchlstelm() {
  Chlstref r = Fstempchlstelmptr;
  if (r != 0) {
    Fstempchlstelmptr = Nodebase[r].Nextptr;
    return r;
  }
  return Getempchlstelmslow();
}

// Gives back the word, every block and the transfer buffer, and drops what
// the direct scan keeps of the word: the store is as at process start.
// End the step search (Endsteps) first: it refers to nodes.
void Resetwordstore();

}  // namespace word

#endif  // TAVRI_WORD_WORDSTORE_H_
