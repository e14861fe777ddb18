#include "trace/wordcopy.h"

#include "trace/runlength.h"
#include "word/wordstore.h"

namespace trace {

void Copyword(driver::Growarray<uint8_t>& out, uint64_t len) {
  out.Cnt = 0;
  out.Reserve(len);
  uint8_t* q = out.Ptr;
  for (word::Chlstref p = word::Fstchlstelmptr; p != 0; p = word::Nodebase[p].Nextptr) {
    *q++ = word::Nodebase[p].Ch;
  }
  out.Cnt = len;
}

uint64_t Copywholeword(driver::Growarray<uint8_t>& out) {
  out.Cnt = 0;
  for (word::Chlstref p = word::Fstchlstelmptr; p != 0;) {
    if (out.Cnt == out.Cap) out.Reserve(out.Cap < 4096 ? 4096 : 2 * out.Cap);
    // Up to the room there is, without a check of it at every node.
    uint8_t* q = out.Ptr + out.Cnt;
    uint8_t* const end = out.Ptr + out.Cap;
    while (p != 0 && q != end) {
      *q++ = word::Nodebase[p].Ch;
      p = word::Nodebase[p].Nextptr;
    }
    out.Cnt = static_cast<uint64_t>(q - out.Ptr);
  }
  return out.Cnt;
}

uint64_t Walkwordlength() {
  uint64_t n = 0;
  for (word::Chlstref p = word::Fstchlstelmptr; p != 0; p = word::Nodebase[p].Nextptr) ++n;
  return n;
}

void Replaceword(const uint8_t* p, uint64_t n) {
  for (word::Chlstref q = word::Fstchlstelmptr; q != 0;) {
    const word::Chlstref next = word::Nodebase[q].Nextptr;
    word::Putempchlstelm(q);
    q = next;
  }
  // From the last byte to the first, each node in front of the others: the
  // nodes come off the list in the reverse of the order they went on, so a
  // word of the same length takes the same nodes in the same order.
  word::Chlstref head = 0;
  for (uint64_t i = n; i > 0; --i) {
    const word::Chlstref q = word::Getempchlstelm();
    word::Nodebase[q].Ch = p[i - 1];
    word::Nodebase[q].Nextptr = head;
    head = q;
  }
  word::Fstchlstelmptr = head;
  Setrunlength(n);
}

bool Isword(const uint8_t* p, uint64_t n) {
  uint64_t i = 0;
  for (word::Chlstref q = word::Fstchlstelmptr; q != 0; q = word::Nodebase[q].Nextptr, ++i) {
    if (i == n || word::Nodebase[q].Ch != p[i]) return false;
  }
  return i == n;
}

}  // namespace trace
