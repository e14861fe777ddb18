/*
 * Edits the chain in place, with pred carrying the link point from the overwriting loop to the
 * deleting or the inserting loop, never both.
 */
#include "word/rewrite.h"

namespace word {

uint64_t Rewritegrowth = 0;

void Rewriteoccurrence(const rules::Rule* r, const Matchpos& m) {
  const uint32_t l = r->Leftlen;
  const uint32_t rl = r->Rightlen;
  // Wraps when the word shrinks: sides of 3 and 1 add 2^64 - 2.
  Rewritegrowth += uint64_t{rl} - l;
  const uint8_t* s = r->Rightptr;
  const uint32_t common = l < rl ? l : rl;
  Chlstref pred = m.Predptr;
  Chlstref p = m.Matchptr;
  for (uint32_t j = 0; j < common; ++j) {
    Nodebase[p].Ch = s[j];
    pred = p;
    p = Nodebase[p].Nextptr;
  }
  // pred is now the last overwritten node, or what the search left.
  for (uint32_t k = common; k < l; ++k) {
    Chlstref gone = pred != 0 ? Nodebase[pred].Nextptr : Fstchlstelmptr;
    Chlstref after = Nodebase[gone].Nextptr;
    if (pred != 0) Nodebase[pred].Nextptr = after;
    else Fstchlstelmptr = after;
    Putempchlstelm(gone);
  }
  // pred stays put, so writing abc over one node inserts c, then b before it.
  for (uint32_t k = rl; k > common; --k) {
    Chlstref n = Getempchlstelm();
    // Taken only after Getempchlstelm, which may set Nodebase.
    Chlstelm& node = Nodebase[n];
    node.Ch = s[k - 1];
    if (pred != 0) {
      node.Nextptr = Nodebase[pred].Nextptr;
      Nodebase[pred].Nextptr = n;
    } else {
      node.Nextptr = Fstchlstelmptr;
      Fstchlstelmptr = n;
    }
  }
}

}  // namespace word
