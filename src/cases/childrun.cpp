#include "cases/childrun.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cases/caserun.h"
#include "cases/testsettings.h"
#include "cases/wordwindow.h"
#include "driver/diagnostics.h"
#include "driver/growarray.h"
#include "driver/settings.h"
#include "files/rawwrite.h"
#include "lint/diaglist.h"
#include "lint/filecheck.h"
#include "lint/report.h"
#include "lint/textplace.h"
#include "rules/ruleparser.h"

namespace cases {

namespace {

int Outfd = 2;

void Writeline(const std::string& s) {
  struct iovec iov[1] = {{const_cast<char*>(s.data()), s.size()}};
  files::Writeallbytes(Outfd, iov, 1, {"StdErr", 6, false});
  if (driver::InOutRes != 0) ::_exit(3);  // the parent has gone
}

// The rule file loaded and checked as tavri-lint checks it; false with the
// first error's line when it cannot be used.
bool Loadrules(const char* name, std::string& why) {
  driver::Settings.Rulefilename = {name, std::strlen(name)};
  rules::Loadruletext(true);     // a file that cannot be read ends the process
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

}  // namespace

void Runchild(const Job& job, size_t first, int fd) {
  Outfd = fd;
  driver::Runerrorhook = nullptr;  // a failure ends the child as it ends tavri
  std::string why;
  if (!Loadrules(job.Rulefile.c_str(), why)) {
    Writeline("\2E" + why + "\n");
    std::_Exit(0);
  }
  Writeline("\2S\n");
  driver::Growarray<uint8_t> got;
  std::string rec;
  for (size_t i = first; i < job.Cases.size(); ++i) {
    const rules::Case& c = *job.Cases[i].Item;
    const uint64_t limit = c.Haslimit ? c.Limit : Testsettings.Steplimit;
    const Runoutcome o = Runcase(reinterpret_cast<const uint8_t*>(c.Word.data()), c.Word.size(),
                                 limit, Testsettings.Lengthlimit);
    Outcomekind kind = Outcomekind::Ended;
    if (o.End == Runend::Limit) kind = Outcomekind::Limit;
    if (o.End == Runend::Length) kind = Outcomekind::Length;
    if (o.End == Runend::Loop) kind = Outcomekind::Loop;
    bool ispass = false;
    uint64_t diff = 0;
    std::string exptext, gottext;
    if (c.Kind == rules::Expectkind::Word) {
      const auto* e = reinterpret_cast<const uint8_t*>(c.Expected.data());
      const uint64_t elen = c.Expected.size();
      if (kind == Outcomekind::Ended) {
        ispass = Isfinalword(e, elen, diff);
        if (!ispass) {
          Copyfinalword(got, o.Length);
          gottext = Windowtext(got.Ptr, got.Cnt, diff, true);
        }
      }
      if (!ispass) exptext = Windowtext(e, elen, diff, kind == Outcomekind::Ended);
    } else {
      ispass = c.Kind == rules::Expectkind::Limit ? kind == Outcomekind::Limit
                                                  : kind != Outcomekind::Ended;
      if (!ispass && kind == Outcomekind::Ended) {
        Copyfinalword(got, o.Length);
        gottext = Windowtext(got.Ptr, got.Cnt, 0, false);
      }
    }
    rec = "\2C";
    for (uint64_t v : {uint64_t{i}, uint64_t(kind), uint64_t{ispass}, o.Steps, o.Loopfrom,
                       kind == Outcomekind::Length ? Testsettings.Lengthlimit : limit, diff}) {
      rec += std::to_string(v);
      rec += ' ';
    }
    rec += '\t';
    rec += exptext;
    rec += '\t';
    rec += gottext;
    rec += '\n';
    Writeline(rec);
  }
  Writeline("\2D\n");
  std::_Exit(0);
}

bool Takerecord(Job& job, const char* line, size_t len, bool& isstarted, bool& isdone,
                size_t& lastcase) {
  if (len < 2 || line[0] != '\2') return false;
  const std::string body(line + 2, len - 2);
  switch (line[1]) {
    case 'S': isstarted = true; return true;
    case 'D': isdone = true; return true;
    case 'E':
      job.Isunusable = true;
      job.Ruleerror = body;
      return true;
    case 'C': {
      uint64_t v[7] = {};
      const char* p = body.c_str();
      for (uint64_t& x : v) x = std::strtoull(p, const_cast<char**>(&p), 10);
      const size_t tab1 = body.find('\t');
      const size_t tab2 = body.find('\t', tab1 + 1);
      if (tab1 == std::string::npos || tab2 == std::string::npos || v[0] >= job.Results.size()) {
        return false;
      }
      Caseresult& r = job.Results[v[0]];
      r.Kind = static_cast<Outcomekind>(v[1]);
      r.Ispass = v[2] != 0;
      r.Steps = v[3];
      r.Loopfrom = v[4];
      r.Limit = v[5];
      r.Diffpos = v[6];
      r.Expectedtext = body.substr(tab1 + 1, tab2 - tab1 - 1);
      r.Gottext = body.substr(tab2 + 1);
      lastcase = v[0];
      return true;
    }
    default: return false;
  }
}

}  // namespace cases
