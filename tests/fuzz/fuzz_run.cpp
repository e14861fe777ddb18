// Fuzzes a whole run on a word and a rule text: the incremental step search
// must name the same rule, node and predecessor as the direct scan after
// every step (a bounded number of steps, since a run need not stop), and
// the same steps made again in runs of several, and by the direct scan
// following its own rewrites, must leave the same word.
//
// Input: one byte choosing the block size, the rule text, a zero byte, the
// word.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "checkedstep.h"
#include "driver/driver_testing.h"
#include "driver/settings.h"
#include "rules/rulelist.h"
#include "rules/ruleorder.h"
#include "rules/ruleparser_internal.h"
#include "word/matchsearch.h"
#include "word/rewrite.h"
#include "word/searchsettings.h"
#include "word/steploop.h"
#include "word/word_testing.h"
#include "word/wordstore.h"
#include "wordbuild.h"

namespace {

std::jmp_buf Back;

[[noreturn]] void Jumpback(int status) { std::longjmp(Back, status + 1); }

std::string Wordstring() {
  std::string s;
  for (word::Chlstref n = word::Fstchlstelmptr; n != 0; n = word::Nodebase[n].Nextptr) {
    s += static_cast<char>(word::Nodebase[n].Ch);
  }
  return s;
}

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

  // Small rings lose entries; class columns, a low checkpoint cap and a
  // few dense states take the other paths.
  word::Stepsearch = {data[0] & 1 ? 8u : 1024u, data[0] & 2 ? 4u : 16384u, (data[0] & 4) != 0,
                      data[0] & 8 ? 1u + (data[0] >> 6) : 0u, word::Stepsearchdefaults.Cheapbuild};
  word::Beginsteploop();
  // The checks after each step read the whole word: a run stops at 2000
  // steps or 8192 nodes, so that an input takes well under a second.
  uint64_t steps = 0;
  for (; steps < 2000; ++steps) {
    const testutil::Stepcheck c = testutil::Checkedstep(steps % 3 == 1);
    if (c == testutil::Stepcheck::Differs) std::abort();  // the two searches differ
    if (c == testutil::Stepcheck::Nothing) break;
    if (c == testutil::Stepcheck::Terminated || word::Usednodecnt() > (1u << 13)) {
      ++steps;
      break;
    }
  }
  word::Endsteploop();
  const std::string checked = Wordstring();

  // The same steps again in runs of several (which take other paths than
  // single steps do) must leave the same word.
  word::Resetwordstore();
  testutil::Buildword(w, wordlen);
  word::Beginsteploop();
  uint64_t made = 0;
  for (size_t k = 0; made < steps; ++k) {
    const uint64_t want = std::min<uint64_t>(steps - made, 1 + (k < wordlen ? w[k] : 255));
    bool ended = false;
    if (word::Runsteploop(want, ended) != want || !word::Checksteploop()) std::abort();
    made += want;
  }
  word::Endsteploop();
  if (Wordstring() != checked) std::abort();

  // The same steps with the direct scan following its own rewrites in its
  // copy of the word, as a plain interpreter loop on it would.
  word::Resetwordstore();
  testutil::Buildword(w, wordlen);
  for (uint64_t k = 0; k < steps; ++k) {
    word::Matchpos m;
    const rules::Rule* r = word::Findstep(m);
    if (r == nullptr) std::abort();
    word::Rewriteoccurrence(r, m);
    word::Followrewrite();
  }
  if (Wordstring() != checked) std::abort();
  return 0;
}
