// Fuzzes tavri-lint: on any text its checks end without a crash, every
// diagnostic renders in both forms, and it reports an error exactly when
// tavri's parser and checks refuse the text. The first byte of an input
// picks -ns (bit 0) and -nc (bit 1); the rest is the rule text.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/driver_testing.h"
#include "driver/settings.h"
#include "lint/diaglist.h"
#include "lint/filecheck.h"
#include "lint/lint_testing.h"
#include "lint/lintsettings.h"
#include "lint/report.h"
#include "rules/rulelist.h"
#include "rules/ruleorder.h"
#include "rules/ruleparser.h"
#include "rules/ruleparser_internal.h"

namespace {

std::jmp_buf Back;

[[noreturn]] void Jumpback(int status) { std::longjmp(Back, status + 1); }

// tavri's rule phase on the text: its exit status, 0 when it passes.
int Runrulephase(const uint8_t* data, size_t size) {
  driver::Exithook = Jumpback;
  int status = setjmp(Back);
  if (status == 0) {
    rules::Filerules(data, size);
    if (driver::Settings.Issort) rules::Sortrules();
    rules::Releasesentinels();
    if (driver::Settings.Ischeck) rules::Checkrules();
  } else {
    status -= 1;
  }
  driver::Exithook = nullptr;
  rules::Resetrulelist();
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  driver::Resetsettings();
  lint::Resetlint();
  driver::Settings.Issort = (data[0] & 1) == 0;
  driver::Settings.Ischeck = (data[0] & 2) == 0;
  ++data;
  --size;

  rules::Ruletext = const_cast<uint8_t*>(data);  // only read
  rules::Ruletextsize = size;
  lint::Checkloadedtext();
  bool linterror = lint::Haserror();
  std::string out;
  for (size_t i = 0; i < lint::Diaglist.size(); ++i) {
    // It points into the text; the warning that a text holds no rule
    // points at the start of an empty one.
    const uint64_t ofs = lint::Diaglist[i].Ofs;
    if (ofs >= size && !(ofs == 0 && size == 0)) __builtin_trap();
    lint::Lintsettings.Iscaret = true;
    lint::Lintsettings.Isjson = false;
    lint::Formatdiagnostic(out, "f", i);
    lint::Lintsettings.Isjson = true;
    lint::Formatdiagnostic(out, "f", i);
  }
  rules::Ruletext = nullptr;
  rules::Ruletextsize = 0;

  int status = Runrulephase(data, size);
  bool refused = status == 16 || status == 17 || status == 18;
  if (status != 0 && !refused) __builtin_trap();
  if (refused != linterror) __builtin_trap();
  lint::Resetlint();
  return 0;
}
