#include "word/matchsearch.h"

namespace word {

bool Gotmatchpos(const rules::Rule* r, Matchpos& m) {
  m.Matchptr = 0;
  m.Predptr = 0;
  const uint32_t len = r->Leftlen;
  if (len == 0) {
    m.Matchptr = Fstchlstelmptr;
    return true;
  }
  const Chlstelm* nodes = Nodebase;
  const uint8_t* x = r->Leftptr;
  const uint8_t x0 = x[0];
  Chlstref pred = 0;
  for (Chlstref p = Fstchlstelmptr; p != 0; pred = p, p = nodes[p].Nextptr) {
    if (nodes[p].Ch != x0) continue;
    Chlstref q = nodes[p].Nextptr;
    uint32_t j = 1;
    while (j < len && q != 0 && nodes[q].Ch == x[j]) {
      q = nodes[q].Nextptr;
      ++j;
    }
    if (j == len) {
      m.Matchptr = p;
      m.Predptr = pred;
      return true;
    }
  }
  return false;
}

const rules::Rule* Findstep(Matchpos& m) {
  for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) {
    if (Gotmatchpos(r, m)) return r;
  }
  return nullptr;
}

}  // namespace word
