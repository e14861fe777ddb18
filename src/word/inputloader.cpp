#include "word/inputloader.h"

#include "driver/diagnostics.h"
#include "driver/settings.h"
#include "files/bytefile.h"
#include "word/wordstore.h"

namespace word {

void Loadinputfile(bool allowempty) {
  const driver::Settingsrecord& s = driver::Settings;
  const uint32_t blocksize = s.Chbufelmnum;
  files::Fdr f;
  files::InitFDR(f, "Inputfile", 1);
  files::Assign(f, s.Inputfilename.Ptr, s.Inputfilename.Len);
  driver::Checkinoutres();
  files::Reset(f);
  driver::Checkinoutres();

  uint8_t* buf = Gettransferbuffer();
  uint32_t r;
  files::BlockRead(f, buf, blocksize, r);
  driver::Checkinoutres();
  if (r == 0 && !allowempty) {
    driver::Haltwithmessage("zero sized input file not allowed, halting", 224);
  }

  // A block is filled to the end before the next is added, also when the
  // reads deliver less than a block (a pipe, a terminal).
  Chlstref first = 0;         // node 0 of the first block
  Chlstref block = 0;         // node 0 of the block being filled
  uint32_t fill = blocksize;  // nodes of that block in the chain
  Chlstref last = 0;          // last filled node
  while (r > 0) {
    uint32_t i = 0;
    while (i < r) {
      if (fill == blocksize) {
        block = Addchlstblock();
        if (first == 0) first = block;
        if (last != 0) Nodebase[last].Nextptr = block;
        fill = 0;
      }
      uint32_t k = r - i;
      if (k > blocksize - fill) k = blocksize - fill;
      Chlstref n = block + fill;
      Chlstelm* node = Nodebase + n;
      const uint8_t* src = buf + i;
      for (uint32_t j = 0; j < k; ++j) {
        node[j].Nextptr = n + j + 1;
        node[j].Ch = src[j];
      }
      last = n + k - 1;
      fill += k;
      i += k;
    }
    files::BlockRead(f, buf, blocksize, r);
    driver::Checkinoutres();
  }
  files::Close(f);
  driver::Checkinoutres();

  if (last != 0) {  // else the input was empty: no block, no node
    Nodebase[last].Nextptr = 0;
    Putempchlstrun(block + fill, block + blocksize);
  }
  Fstchlstelmptr = first;
  files::DoneFDR(f);
  driver::Checkinoutres();
}

void Readinputfile() { Loadinputfile(false); }

}  // namespace word
