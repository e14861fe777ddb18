// Fuzzes the rule parser: any text either parses or ends with the parse
// error; nothing is read or written out of bounds.
#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "driver/driver_testing.h"
#include "rules/rulelist.h"
#include "rules/ruleorder.h"
#include "rules/ruleparser_internal.h"

namespace {

std::jmp_buf Back;

[[noreturn]] void Jumpback(int status) { std::longjmp(Back, status + 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  driver::Exithook = Jumpback;
  if (setjmp(Back) == 0) {
    rules::Filerules(data, size);
    rules::Sortrules();
    rules::Releasesentinels();
    // Every record of the final list has both sides stored: reading their
    // last bytes is checked by the address sanitizer.
    unsigned sum = 0;
    for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) {
      if (r->Leftlen > 0) sum += r->Leftptr[r->Leftlen - 1];
      if (r->Rightlen > 0) sum += r->Rightptr[r->Rightlen - 1];
    }
    if (sum == 0xffffffffu) return 1;
  }
  rules::Resetrulelist();
  return 0;
}
