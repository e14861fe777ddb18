#include "word/outputwriter.h"

#include "driver/diagnostics.h"
#include "driver/settings.h"
#include "files/bytefile.h"
#include "word/wordstore.h"

namespace word {

void Writeoutputfile() {
  const driver::Settingsrecord& s = driver::Settings;
  const uint32_t blocksize = s.Chbufelmnum;
  files::Fdr f;
  files::InitFDR(f, "Outputfile", 1);
  files::Assign(f, s.Outputfilename.Ptr, s.Outputfilename.Len);
  driver::Checkinoutres();
  files::Rewrite(f);
  driver::Checkinoutres();

  uint8_t* buf = Gettransferbuffer();
  const Chlstelm* nodes = Nodebase;
  uint32_t fill = 0;
  for (Chlstref p = Fstchlstelmptr; p != 0;) {
    // Where the chain runs through nodes that follow one another in memory
    // (a loaded word does), the next node is known before its link is
    // read: the test of each link then holds up nothing.
    for (Chlstref q = p;; ++q) {
      buf[fill++] = nodes[q].Ch;
      const Chlstref next = nodes[q].Nextptr;
      if (next != q + 1 || fill == blocksize) {
        p = next;
        break;
      }
    }
    if (fill == blocksize) {
      files::BlockWrite(f, buf, fill);
      driver::Checkinoutres();
      fill = 0;
    }
  }
  files::BlockWrite(f, buf, fill);
  driver::Checkinoutres();
  files::Close(f);
  driver::Checkinoutres();
  files::DoneFDR(f);
  driver::Checkinoutres();
}

}  // namespace word
