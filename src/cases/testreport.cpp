/*
 * Gathers the results of finished jobs into the text or JSON report and the JUnit document, then
 * ends the process with the run's exit status. Checkall hands Reportjob to Runjobs; Reportjob
 * prints one job's lines and adds to the counters and to Junitsuites, which are kept here. The
 * totals, the JUnit file and the status come from that shared state, so they are made only after
 * Runjobs has returned.
 */
#include "cases/testreport.h"

#include <cstdint>
#include <string>

#include "cases/casereport.h"
#include "cases/jobpool.h"
#include "cases/reportfile.h"
#include "cases/suite.h"
#include "cases/testsettings.h"
#include "driver/diagnostics.h"
#include "text/wordtext.h"

namespace cases {

namespace {

uint64_t Passedcnt = 0;
uint64_t Failedcnt = 0;
bool Isanycasefault = false;

// Silent when the JUnit document goes to standard output, since report lines mixed into it would
// spoil the XML.
void Put(const std::string& s) {
  if (!Isreportonstdout()) driver::Writescreen(s.data(), s.size());
}

// Bytes for an XML attribute: printable ASCII as it is, with --utf8 valid
// UTF-8 as it is too, every other byte as #N, so that the document is
// valid whatever the names hold.
std::string Printable(const std::string& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint64_t n = bytes.size();
  std::string s;
  for (uint64_t i = 0; i < n;) {
    // A length of 0 leads to the single-byte path below, so i moves on by at least one each round.
    // There a line feed, byte 10, becomes #10.
    const uint64_t seq = text::Isutf8text ? text::Utf8length(p + i, n - i) : 0;
    if (seq > 0) {
      s.append(bytes, i, seq);
      i += seq;
      continue;
    }
    const unsigned char c = p[i++];
    if (c >= 32 && c <= 126) {
      s += static_cast<char>(c);
    } else {
      s += '#';
      s += std::to_string(c);
    }
  }
  return s;
}

// The JUnit report, built as the jobs finish.
std::string Junitsuites;
uint64_t Junittests = 0, Junitfailures = 0, Juniterrors = 0, Junitnanos = 0;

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

// Seconds with three decimals.
std::string Seconds(uint64_t nanos) {
  // Rounds to the nearest millisecond: 1234567890 ns gives 1235 ms, shown as 1.235.
  const uint64_t ms = (nanos + 500000) / 1000000;
  std::string frac = std::to_string(ms % 1000);
  // Pads to three digits, so that 5 ms reads 0.005 and not 0.5.
  frac.insert(0, 3 - frac.size(), '0');
  return std::to_string(ms / 1000) + "." + frac;
}

// Appends one testsuite element. Results[i] must belong to Cases[i], as one index reads both. The
// nanoseconds are summed before rounding: two cases of 0.4 ms show 0.000 each but 0.001 for the
// suite.
void Addjunit(const Job& job) {
  const std::string suite = Xml(Printable(job.Rulefile));
  uint64_t failures = 0, errors = 0, nanos = 0;
  std::string body;
  for (size_t i = 0; i < job.Cases.size(); ++i) {
    const Placedcase& pc = job.Cases[i];
    const Caseresult& r = job.Results[i];
    nanos += r.Cpunanos;
    body += "    <testcase classname=\"" + suite + "\" name=\"" +
            Xml(Printable(*pc.File) + ":" + std::to_string(pc.Item->Line) + " " +
                Printable(pc.Item->Name)) +
            "\" time=\"" + Seconds(r.Cpunanos) + "\"";
    if (r.Ispass) {
      body += "/>\n";
      continue;
    }
    // An unusable job or a crash counts as an error, any other case that did not pass as a
    // failure; the suite's two counts stay apart.
    const bool iserror = job.Isunusable || r.Kind == Outcomekind::Crash;
    const std::string msg = Printable(job.Isunusable ? job.Ruleerror : Caseline(job, i));
    body += ">\n      <";
    body += iserror ? "error" : "failure";
    body += " message=\"" + Xml(msg) + "\"/>\n    </testcase>\n";
    ++(iserror ? errors : failures);
  }
  Junitsuites += "  <testsuite name=\"" + suite + "\" tests=\"" + std::to_string(job.Cases.size()) +
                 "\" failures=\"" + std::to_string(failures) + "\" errors=\"" +
                 std::to_string(errors) + "\" skipped=\"0\" time=\"" + Seconds(nanos) + "\">\n" +
                 body + "  </testsuite>\n";
  Junittests += job.Cases.size();
  Junitfailures += failures;
  Juniterrors += errors;
  Junitnanos += nanos;
}

}  // namespace

// Whatever did not pass counts as failed. JSON gets a line for every case; text leaves passing
// cases out unless Isverbose is set.
void Reportjob(const Job& job) {
  uint64_t passed = 0;
  for (const Caseresult& r : job.Results) passed += r.Ispass ? 1 : 0;
  const uint64_t failed = job.Results.size() - passed;
  Passedcnt += passed;
  Failedcnt += failed;
  if (job.Iscasefault) Isanycasefault = true;
  if (Testsettings.Junitfile != nullptr) Addjunit(job);
  std::string out;
  if (Testsettings.Isjson) {
    for (size_t i = 0; i < job.Cases.size(); ++i) out += Casejson(job, i) + "\n";
    out += Jobjson(job) + "\n";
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
  if (Testsettings.Junitfile != nullptr) {
    Writereportfile(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<testsuites name=\"tavri-test\" tests=\"" +
        std::to_string(Junittests) + "\" failures=\"" + std::to_string(Junitfailures) +
        "\" errors=\"" + std::to_string(Juniterrors) + "\" time=\"" + Seconds(Junitnanos) +
        "\">\n" + Junitsuites + "</testsuites>\n");
  }
  // A folder whose cases could not be used is the set-up's fault, though
  // the others were checked and the report is whole.
  int status = Failedcnt > 0 ? Failedstatus : Passedstatus;
  // Assigned last so that it outranks failed cases: three failures beside one unusable folder end
  // with 2, not 1.
  if (Isanycasefault) status = Setupfaultstatus;
  driver::Halt(status);
}

}  // namespace cases
