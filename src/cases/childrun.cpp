#include "cases/childrun.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "cases/jobcase.h"
#include "driver/diagnostics.h"
#include "files/rawwrite.h"

namespace cases {

namespace {

int Outfd = 2;

void Writeline(const std::string& s) {
  struct iovec iov[1] = {{const_cast<char*>(s.data()), s.size()}};
  files::Writeallbytes(Outfd, iov, 1, {"StdErr", 6, false});
  if (driver::InOutRes != 0) ::_exit(3);  // the parent has gone
}

// The bytes of a word as two hexadecimal digits each, so that any byte
// crosses in a line.
void Appendhex(std::string& out, const std::string& bytes) {
  static const char Digits[] = "0123456789abcdef";
  for (unsigned char b : bytes) {
    out += Digits[b >> 4];
    out += Digits[b & 15];
  }
}

int Readhexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Takehex(const std::string& text, std::string& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = Readhexdigit(text[i]), lo = Readhexdigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

}  // namespace

void Runchild(const Job& job, size_t first, int fd) {
  Outfd = fd;
  driver::Runerrorhook = nullptr;  // a failure ends the child as it ends tavri
  std::string why;
  if (!Loadjobrules(job.Rulefile.c_str(), why)) {
    Writeline("\2E" + why + "\n");
    std::_Exit(0);
  }
  Writeline("\2S\n");
  std::string rec;
  for (size_t i = first; i < job.Cases.size(); ++i) {
    const Caseresult r = Judgecase(*job.Cases[i].Item);
    rec = "\2C";
    for (uint64_t v : {uint64_t{i}, uint64_t(r.Kind), uint64_t{r.Ispass}, r.Steps, r.Loopfrom,
                       r.Limit, r.Diffpos}) {
      rec += std::to_string(v);
      rec += ' ';
    }
    rec += '\t';
    rec += r.Expectedtext;
    rec += '\t';
    rec += r.Gottext;
    rec += '\t';
    Appendhex(rec, r.Word);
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
      const size_t tab3 = tab2 == std::string::npos ? tab2 : body.find('\t', tab2 + 1);
      if (tab3 == std::string::npos || v[0] >= job.Results.size()) return false;
      Caseresult& r = job.Results[v[0]];
      r.Kind = static_cast<Outcomekind>(v[1]);
      r.Ispass = v[2] != 0;
      r.Steps = v[3];
      r.Loopfrom = v[4];
      r.Limit = v[5];
      r.Diffpos = v[6];
      r.Expectedtext = body.substr(tab1 + 1, tab2 - tab1 - 1);
      r.Gottext = body.substr(tab2 + 1, tab3 - tab2 - 1);
      if (!Takehex(body.substr(tab3 + 1), r.Word)) return false;
      lastcase = v[0];
      return true;
    }
    default: return false;
  }
}

}  // namespace cases
