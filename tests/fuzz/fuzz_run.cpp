// Fuzzes a whole run on a word and a rule text: the incremental step search
// must name the same rule, node and predecessor as the direct scan after
// every step (a bounded number of steps, since a run need not stop).
//
// Input: one byte choosing the block size, the rule text, a zero byte, the
// word.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver/driver_testing.h"
#include "driver/settings.h"
#include "rules/ruleorder.h"
#include "rules/rulelist.h"
#include "rules/ruleparser_internal.h"
#include "rules/rules_testing.h"
#include "word/matchsearch.h"
#include "word/stepsearch.h"
#include "word/word_testing.h"
#include "word/wordstore.h"
#include "checkedstep.h"
#include "wordbuild.h"

namespace {

std::jmp_buf Back;

[[noreturn]] void Jumpback(int status) { std::longjmp(Back, status + 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  driver::Resetsettings();
  word::Resetwordstore();
  rules::Resetrulelist();
  driver::Settings.Chbufelmnum = 16 + data[0] % 64;
  const uint8_t* text = data + 1;
  const uint8_t* sep = static_cast<const uint8_t*>(std::memchr(text, 0, size - 1));
  size_t textlen = sep != nullptr ? static_cast<size_t>(sep - text) : size - 1;
  const uint8_t* w = sep != nullptr ? sep + 1 : data + size;
  size_t wordlen = static_cast<size_t>(data + size - w);
  if (wordlen > 4096) return 0;

  driver::Exithook = Jumpback;
  if (setjmp(Back) != 0) return 0;  // the rule text did not parse
  rules::Filerules(text, textlen);
  rules::Sortrules();
  rules::Releasesentinels();
  testutil::Buildword(w, wordlen);

  word::Stepsearchringsize = data[0] & 1 ? 8 : 1024;
  if (!word::Beginstepsearch()) return 0;
  for (int step = 0; step < 2000; ++step) {
    const testutil::Stepcheck c = testutil::Checkedstep();
    if (c == testutil::Stepcheck::Differs) std::abort();  // the two searches differ
    if (c != testutil::Stepcheck::Made || word::Usednodecnt() > (1u << 16)) break;
  }
  word::Endstepsearch();
  return 0;
}
