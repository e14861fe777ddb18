#include "cases/testreport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cases/jobpool.h"
#include "cases/suite.h"
#include "cases/testsettings.h"
#include "cases/wordwindow.h"
#include "driver/diagnostics.h"
#include "files/bytefile.h"
#include "text/jsontext.h"
#include "text/textbuf.h"
#include "text/wordtext.h"

namespace cases {

namespace {

uint64_t Passedcnt = 0;
uint64_t Failedcnt = 0;
bool Isanyunusable = false;

void Put(const std::string& s) { driver::Writescreen(s.data(), s.size()); }

// Bytes as the trace shows them (printable ASCII, #N for the others).
std::string Shown(const std::string& bytes) {
  text::Textbuf b;
  bool aftercode = false;
  text::Appendbytetext(b, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), aftercode);
  std::string s(b.Data(), b.Len());
  b.Release();
  return s;
}

// Bytes for an XML attribute: printable ASCII as it is, every other byte
// as #N, so that the document is ASCII whatever the names hold.
std::string Printable(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c >= 32 && c <= 126) {
      s += static_cast<char>(c);
    } else {
      s += '#';
      s += std::to_string(c);
    }
  }
  return s;
}

std::string Json(const std::string& bytes) {
  text::Textbuf b;
  text::Appendjsonstring(b, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::string s(b.Data(), b.Len());
  b.Release();
  return s;
}

std::string Wordshown(const std::string& window) {
  return window.empty() ? std::string("the empty word") : window;
}

// What was expected, as in a report line.
std::string Expectedpart(const rules::Case& c, const Caseresult& r) {
  if (c.Kind == rules::Expectkind::Limit) return "expected the step limit";
  if (c.Kind == rules::Expectkind::Never) return "expected no end";
  if (r.Kind == Outcomekind::Crash) {
    const auto* e = reinterpret_cast<const uint8_t*>(c.Expected.data());
    return "expected " + Wordshown(Windowtext(e, c.Expected.size(), 0, false));
  }
  return "expected " + Wordshown(r.Expectedtext);
}

// What the run did, as in a report line.
std::string Gotpart(const rules::Case& c, const Caseresult& r) {
  const std::string after = "stopped after " + std::to_string(r.Steps) +
                            (r.Steps == 1 ? " step: " : " steps: ");
  switch (r.Kind) {
    case Outcomekind::Ended:
      if (c.Kind == rules::Expectkind::Word) {
        return "got " + Wordshown(r.Gottext) + " (first difference at position " +
               std::to_string(r.Diffpos) + ")";
      }
      return "got " + Wordshown(r.Gottext) + " after " + std::to_string(r.Steps) +
             (r.Steps == 1 ? " step" : " steps");
    case Outcomekind::Limit: return after + "the step limit";
    case Outcomekind::Length:
      return after + "the word grew past " + std::to_string(r.Limit) + " characters";
    case Outcomekind::Loop:
      return after + "the word after step " + std::to_string(r.Steps) + " is the word after step " +
             std::to_string(r.Loopfrom) + ", the run never ends";
    case Outcomekind::Crash: return "the run failed: " + r.Crashtext;
    case Outcomekind::Notrun: break;
  }
  return "not run";
}

const char* Endname(Outcomekind k) {
  switch (k) {
    case Outcomekind::Ended: return "ended";
    case Outcomekind::Limit: return "limit";
    case Outcomekind::Length: return "length";
    case Outcomekind::Loop: return "loop";
    case Outcomekind::Crash: return "crash";
    case Outcomekind::Notrun: break;
  }
  return "not run";
}

const char* Expectname(rules::Expectkind k) {
  if (k == rules::Expectkind::Limit) return "limit";
  if (k == rules::Expectkind::Never) return "never";
  return "word";
}

// The JUnit report, built as the jobs finish.
std::string Junitsuites;
uint64_t Junittests = 0, Junitfailures = 0, Juniterrors = 0;

std::string Xml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

void Addjunit(const Job& job) {
  const std::string suite = Xml(Printable(job.Rulefile));
  uint64_t failures = 0, errors = 0;
  std::string body;
  for (size_t i = 0; i < job.Cases.size(); ++i) {
    const Placedcase& pc = job.Cases[i];
    const Caseresult& r = job.Results[i];
    body += "    <testcase classname=\"" + suite + "\" name=\"" +
            Xml(Printable(*pc.File) + ":" + std::to_string(pc.Item->Line) + " " +
                Printable(pc.Item->Name)) +
            "\"";
    if (r.Ispass) {
      body += "/>\n";
      continue;
    }
    const bool iserror = job.Isunusable || r.Kind == Outcomekind::Crash;
    const std::string msg = Printable(job.Isunusable ? job.Ruleerror : Caseline(job, i));
    body += ">\n      <";
    body += iserror ? "error" : "failure";
    body += " message=\"" + Xml(msg) + "\"/>\n    </testcase>\n";
    ++(iserror ? errors : failures);
  }
  Junitsuites += "  <testsuite name=\"" + suite + "\" tests=\"" + std::to_string(job.Cases.size()) +
                 "\" failures=\"" + std::to_string(failures) + "\" errors=\"" +
                 std::to_string(errors) + "\" skipped=\"0\">\n" + body + "  </testsuite>\n";
  Junittests += job.Cases.size();
  Junitfailures += failures;
  Juniterrors += errors;
}

// Writes the JUnit report as tavri writes its output file: a failure is
// the run-time error report.
void Writejunit(const char* name) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<testsuites name=\"tavri-test\" tests=\"" +
      std::to_string(Junittests) + "\" failures=\"" + std::to_string(Junitfailures) +
      "\" errors=\"" + std::to_string(Juniterrors) + "\">\n" + Junitsuites + "</testsuites>\n";
  files::Fdr f;
  files::InitFDR(f, "Junitfile", 1);
  files::Assign(f, name, std::strlen(name));
  driver::Checkinoutres();
  files::Rewrite(f);
  driver::Checkinoutres();
  for (size_t done = 0; done < doc.size();) {
    const size_t n = std::min<size_t>(doc.size() - done, UINT32_MAX);
    files::BlockWrite(f, doc.data() + done, static_cast<uint32_t>(n));
    driver::Checkinoutres();
    done += n;
  }
  files::Close(f);
  driver::Checkinoutres();
  files::DoneFDR(f);
}

}  // namespace

std::string Caseline(const Job& job, size_t index) {
  const Placedcase& pc = job.Cases[index];
  const rules::Case& c = *pc.Item;
  const Caseresult& r = job.Results[index];
  std::string s = *pc.File + ":" + std::to_string(c.Line) + ": case " + Shown(c.Name) + ": ";
  if (job.Isunusable) return s + "not run: " + job.Ruleerror;
  if (r.Ispass) {
    if (r.Kind == Outcomekind::Ended) {
      return s + "passed (" + std::to_string(r.Steps) + (r.Steps == 1 ? " step)" : " steps)");
    }
    return s + "passed (" + Gotpart(c, r) + ")";
  }
  return s + Expectedpart(c, r) + ", " + Gotpart(c, r);
}

void Reportjob(const Job& job) {
  uint64_t passed = 0;
  for (const Caseresult& r : job.Results) passed += r.Ispass ? 1 : 0;
  const uint64_t failed = job.Results.size() - passed;
  Passedcnt += passed;
  Failedcnt += failed;
  if (job.Isunusable) Isanyunusable = true;
  if (Testsettings.Junitfile != nullptr) Addjunit(job);
  std::string out;
  if (Testsettings.Isjson) {
    for (size_t i = 0; i < job.Cases.size(); ++i) {
      const Placedcase& pc = job.Cases[i];
      const rules::Case& c = *pc.Item;
      const Caseresult& r = job.Results[i];
      out += "{\"rules\":" + Json(job.Rulefile) + ",\"file\":" + Json(*pc.File) +
             ",\"line\":" + std::to_string(c.Line) + ",\"name\":" + Json(c.Name) +
             ",\"word\":" + Json(c.Word);
      if (c.Haslimit) out += ",\"steplimit\":" + std::to_string(c.Limit);
      out += std::string(",\"passed\":") + (r.Ispass ? "true" : "false") + ",\"expect\":\"" +
             Expectname(c.Kind) + "\"";
      if (c.Kind == rules::Expectkind::Word) out += ",\"expected\":" + Json(c.Expected);
      out += std::string(",\"end\":\"") + Endname(r.Kind) +
             "\",\"steps\":" + std::to_string(r.Steps);
      if (r.Kind == Outcomekind::Ended) out += ",\"got\":" + Json(r.Word);
      if (!r.Ispass) out += ",\"message\":" + Json(Caseline(job, i));
      out += "}\n";
    }
    out += "{\"rules\":" + Json(job.Rulefile) + ",\"passed\":" + std::to_string(passed) +
           ",\"failed\":" + std::to_string(failed);
    if (job.Isunusable) out += ",\"error\":" + Json(job.Ruleerror);
    out += "}\n";
  } else {
    if (job.Isunusable) {
      out += job.Ruleerror + "\n";
    } else {
      for (size_t i = 0; i < job.Cases.size(); ++i) {
        if (!job.Results[i].Ispass || Testsettings.Isverbose) out += Caseline(job, i) + "\n";
      }
    }
    out += job.Rulefile + ": " + std::to_string(passed) + " passed, " + std::to_string(failed) +
           " failed\n";
  }
  Put(out);
}

void Checkall() {
  Runjobs(Jobs, Testsettings.Jobcnt, Reportjob);
  if (Testsettings.Isjson) {
    Put("{\"passed\":" + std::to_string(Passedcnt) + ",\"failed\":" + std::to_string(Failedcnt) +
        "}\n");
  } else {
    Put(std::to_string(Passedcnt) + " passed, " + std::to_string(Failedcnt) + " failed\n");
  }
  int status = Failedcnt > 0 ? 1 : 0;
  if (Isanyunusable) status = Setupfaultstatus;
  if (Testsettings.Junitfile != nullptr) Writejunit(Testsettings.Junitfile);
  driver::Halt(status);
}

}  // namespace cases
