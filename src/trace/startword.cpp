/*
 * Loads the start word and holds a byte copy of it in Startbytes. Keepstartword has to run while
 * the word is still the start word, before Putstartword can bring it back.
 */
#include "trace/startword.h"

#include "driver/growarray.h"
#include "trace/traceoptions.h"
#include "trace/wordcopy.h"
#include "word/inputloader.h"

namespace trace {

namespace {

driver::Growarray<uint8_t> Startbytes;

}  // namespace

void Readstartword() {
  const Tracesettingsrecord& t = Tracesettings;
  // The flag decides, not the length, so an empty word given with -w still counts.
  if (t.Isword) {
    Replaceword(reinterpret_cast<const uint8_t*>(t.Word.Ptr), t.Word.Len);
  } else {
    word::Loadinputfile(true);
  }
}

void Keepstartword(uint64_t len) { Copyword(Startbytes, len); }

const driver::Growarray<uint8_t>& Keptstartword() { return Startbytes; }

void Putstartword() { Replaceword(Startbytes.Ptr, Startbytes.Cnt); }

}  // namespace trace
