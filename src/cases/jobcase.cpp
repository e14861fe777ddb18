#include "cases/jobcase.h"

#include <cstring>

#include "cases/caserun.h"
#include "cases/testsettings.h"
#include "cases/wordwindow.h"
#include "driver/growarray.h"
#include "driver/settings.h"
#include "lint/diaglist.h"
#include "lint/filecheck.h"
#include "lint/report.h"
#include "lint/textplace.h"
#include "rules/ruleparser.h"

namespace cases {

namespace {

// The word a case ended with, copied for its report; kept from case to case.
driver::Growarray<uint8_t> Gotword;

}  // namespace

void Clearresults(Job& job) {
  job.Results.assign(job.Cases.size(),
                     Caseresult{Outcomekind::Notrun, false, 0, 0, 0, 0, {}, {}, {}, {}});
  job.Isunusable = false;
}

bool Loadjobrules(const char* name, std::string& why) {
  driver::Settings.Rulefilename = {name, std::strlen(name)};
  rules::Loadruletext(true);
  lint::Checkloadedtext(false);  // the errors alone: whether tavri takes the rules
  for (const lint::Diagnostic& d : lint::Diaglist) {
    if (d.Level != lint::Severity::Error) continue;
    why = lint::Diagnosticline(name, lint::Placeof(d.Ofs), d.Level, lint::Diagnostictext(d));
    for (char& c : why) {
      if (c == '\n' || c == '\t' || c == '\2') c = ' ';
    }
    return false;
  }
  rules::Makerulelist();
  return true;
}

Caseresult Judgecase(const rules::Case& c) {
  const uint64_t limit = c.Haslimit ? c.Limit : Testsettings.Steplimit;
  const Runoutcome o = Runcase(reinterpret_cast<const uint8_t*>(c.Word.data()), c.Word.size(),
                               limit, Testsettings.Lengthlimit);
  Caseresult r = {Outcomekind::Ended, false, o.Steps, o.Loopfrom, limit, 0, {}, {}, {}, {}};
  if (o.End == Runend::Limit) r.Kind = Outcomekind::Limit;
  if (o.End == Runend::Length) {
    r.Kind = Outcomekind::Length;
    r.Limit = Testsettings.Lengthlimit;
  }
  if (o.End == Runend::Loop) r.Kind = Outcomekind::Loop;
  const bool isended = r.Kind == Outcomekind::Ended;
  driver::Growarray<uint8_t>& got = Gotword;
  bool iscopied = false;
  if (c.Kind == rules::Expectkind::Word) {
    const auto* e = reinterpret_cast<const uint8_t*>(c.Expected.data());
    const uint64_t elen = c.Expected.size();
    if (isended) {
      // The word is compared where it stands; copied only for a report.
      r.Ispass = Isfinalword(e, elen, r.Diffpos);
      if (r.Ispass) {
        if (Testsettings.Isjson) r.Word = c.Expected;
      } else {
        Copyfinalword(got, o.Length);
        iscopied = true;
        r.Gottext = Windowtext(got.Ptr, got.Cnt, r.Diffpos, true);
      }
    }
    if (!r.Ispass) r.Expectedtext = Windowtext(e, elen, r.Diffpos, isended);
  } else {
    r.Ispass = c.Kind == rules::Expectkind::Limit ? r.Kind == Outcomekind::Limit : !isended;
    if (!r.Ispass && isended) {
      Copyfinalword(got, o.Length);
      iscopied = true;
      r.Gottext = Windowtext(got.Ptr, got.Cnt, 0, false);
    }
  }
  if (iscopied && Testsettings.Isjson)
    r.Word.assign(reinterpret_cast<const char*>(got.Ptr), got.Cnt);
  return r;
}

}  // namespace cases
