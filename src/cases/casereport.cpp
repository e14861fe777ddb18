/*
 * Turns the finished result of a case into its text line or its JSON record, and the results of a
 * job into a summary record. Caseline joins Expectedpart and Gotpart for a failed case, and for a
 * passed one gives the step count or Stoppart. Casejson embeds the whole of Caseline as the
 * message of a failed case, so a change of wording reaches both reports. No state is kept between
 * calls, and index is used unchecked on both job.Cases and job.Results.
 */
#include "cases/casereport.h"

#include "cases/caserun.h"
#include "cases/wordwindow.h"
#include "rules/textplace.h"
#include "text/jsontext.h"
#include "text/textbuf.h"
#include "text/wordtext.h"

namespace cases {

namespace {

std::string Taken(text::Textbuf& b) {
  // The bytes must be copied before Release gives up the buffer.
  std::string s(b.Data(), b.Len());
  b.Release();
  return s;
}

// Bytes as the trace shows them (printable ASCII, #N for the others).
std::string Shown(const std::string& bytes) {
  text::Textbuf b;
  bool aftercode = false;
  text::Appendbytetext(b, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), aftercode);
  return Taken(b);
}

// The result brings its own quotes, so callers put it straight after a colon.
std::string Json(std::string_view bytes) {
  text::Textbuf b;
  text::Appendjsonstring(b, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return Taken(b);
}

std::string Counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Wordshown(const std::string& window) {
  return window.empty() ? std::string("the empty word") : window;
}

// The window of the word the run left.
std::string Gotwindow(const rules::Case& c, const Caseresult& r, bool ismarked) {
  // The bytes at p begin at position Partfrom of the word, so Windowtext needs that offset as well
  // as the full length. The view looks into c or r, which keeps p valid after this line.
  const auto* p = reinterpret_cast<const uint8_t*>(Wordpartof(c, r).data());
  return Wordshown(Windowtext(p, r.Partfrom, r.Length, ismarked ? r.Diffpos : 0, ismarked));
}

// Whether the run's word is the word expected (a run stopped by a limit
// may have reached it and still go on).
bool Issameword(const rules::Case& c, const Caseresult& r) {
  // Diffpos alone is not enough: with "ab" expected and "abc" left, Diffpos is 2, the size of the
  // expected word, but Length is 3.
  return r.Isdiffed && r.Diffpos == c.Expected.size() && r.Length == c.Expected.size();
}

// What was expected, as in a report line.
std::string Expectedpart(const rules::Case& c, const Caseresult& r) {
  if (c.Kind == rules::Expectkind::Limit) return "expected the step limit";
  if (c.Kind == rules::Expectkind::Never) return "expected no end";
  const auto* e = reinterpret_cast<const uint8_t*>(c.Expected.data());
  // A loop shows its word from the start, so the expected word carries no mark either; a word that
  // matches has no difference to point at.
  const bool ismarked = Iswordknown(r.Kind) && r.Kind != Outcomekind::Loop && !Issameword(c, r);
  return "expected " +
         Wordshown(Windowtext(e, c.Expected.size(), ismarked ? r.Diffpos : 0, ismarked));
}

// The word the run stopped with, for a line that goes on to say more.
std::string Stoppedword(const rules::Case& c, const Caseresult& r) {
  std::string s = ", the word has " + Counted(r.Length, "character", "characters") + ": ";
  // Without an expected word nothing was compared, so Diffpos has no meaning here.
  if (c.Kind != rules::Expectkind::Word) return s + Gotwindow(c, r, false);
  if (Issameword(c, r)) return s + Gotwindow(c, r, false) + " (the word expected)";
  return s + Gotwindow(c, r, true) + " (first difference at position " + std::to_string(r.Diffpos) +
         ")";
}

// The rules that make up a loop: "the rule at L:C turns W", "the rules at
// L:C, L:C and L:C turn W", cut after Mostcycleplaces.
std::string Cyclepart(const rules::Case& c, const Caseresult& r) {
  const uint64_t n = r.Cyclerulecnt;
  std::string s = n == 1 ? "the rule" : "the rules";
  if (!r.Cycleplaces.empty()) {
    s += " at ";
    for (size_t i = 0; i < r.Cycleplaces.size(); ++i) {
      // The last place is joined by "and" only if none were cut. Three places of three rules give
      // "A, B and C"; three places of five rules give "A, B, C" here and " and 2 more" below.
      if (i > 0) s += i + 1 == r.Cycleplaces.size() && n == r.Cycleplaces.size() ? " and " : ", ";
      s += rules::Placetext(r.Cycleplaces[i]);
    }
    if (n > r.Cycleplaces.size()) s += " and " + std::to_string(n - r.Cycleplaces.size()) + " more";
  }
  return s + (n == 1 ? " turns " : " turn ") + Gotwindow(c, r, false) + " into itself";
}

// How the run stopped, without the word: the line of a case that passed
// by stopping.
std::string Stoppart(const Caseresult& r) {
  const std::string after = "stopped after " + Counted(r.Steps, "step", "steps") + ": ";
  switch (r.Kind) {
    case Outcomekind::Limit: return after + "the step limit";
    case Outcomekind::Length: return after + "the length limit";
    case Outcomekind::Loop:
      return after + "the word after step " + std::to_string(r.Steps) + " is the word after step " +
             std::to_string(r.Loopfrom) + ", the run never ends";
    case Outcomekind::Time:
      return "stopped at the time limit: " + Counted(r.Limit, "second", "seconds") + " of CPU";
    case Outcomekind::Memory: return "stopped at the memory limit: " + Sizetext(r.Limit);
    case Outcomekind::Crash: return "the run failed: " + r.Crashtext;
    // Neither caller sends Ended here: Caseline and Gotpart both handle it themselves. What falls
    // through to the end is Notrun.
    case Outcomekind::Ended:
    case Outcomekind::Notrun: break;
  }
  return "not run";
}

// What the run did, as in the line of a case that failed.
std::string Gotpart(const rules::Case& c, const Caseresult& r) {
  switch (r.Kind) {
    case Outcomekind::Ended: {
      // If Isdiffed is set, the difference is real, because a run that ended with the expected
      // word has passed and does not get here.
      std::string s = "got " + Gotwindow(c, r, r.Isdiffed) + " after " +
                      Counted(r.Steps, "step", "steps");
      if (r.Isdiffed) s += " (first difference at position " + std::to_string(r.Diffpos) + ")";
      return s;
    }
    case Outcomekind::Limit:
    case Outcomekind::Length: return Stoppart(r) + Stoppedword(c, r);
    case Outcomekind::Loop: return Stoppart(r) + ": " + Cyclepart(c, r);
    default: return Stoppart(r);
  }
}

const char* Endname(Outcomekind k) {
  switch (k) {
    case Outcomekind::Ended: return "ended";
    case Outcomekind::Limit: return "limit";
    case Outcomekind::Length: return "length";
    case Outcomekind::Loop: return "loop";
    case Outcomekind::Time: return "time";
    case Outcomekind::Memory: return "memory";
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

}  // namespace

std::string Sizetext(uint64_t bytes) {
  constexpr uint64_t Kib = 1024;
  // Units are tried from the largest down and must divide exactly: 1536 MiB is no whole number of
  // GiB and stays "1536 MiB", and 1536 bytes stays "1536 bytes". Zero divides by everything, so
  // without its test it would read "0 GiB".
  if (bytes != 0 && bytes % (Kib * Kib * Kib) == 0) {
    return std::to_string(bytes / (Kib * Kib * Kib)) + " GiB";
  }
  if (bytes != 0 && bytes % (Kib * Kib) == 0) return std::to_string(bytes / (Kib * Kib)) + " MiB";
  if (bytes != 0 && bytes % Kib == 0) return std::to_string(bytes / Kib) + " KiB";
  return Counted(bytes, "byte", "bytes");
}

std::string Caseline(const Job& job, size_t index) {
  const Placedcase& pc = job.Cases[index];
  const rules::Case& c = *pc.Item;
  const Caseresult& r = job.Results[index];
  std::string s = *pc.File + ":" + std::to_string(c.Line) + ": case " + Shown(c.Name) + ": ";
  // An unusable rule file is reported before the result is looked at, since the result does not
  // hold the reason.
  if (job.Isunusable) return s + "not run: " + job.Ruleerror;
  if (r.Ispass) {
    if (r.Kind == Outcomekind::Ended) {
      return s + "passed (" + Counted(r.Steps, "step", "steps") + ")";
    }
    // A case can pass by stopping, as in "passed (stopped after 1000 steps: the step limit)".
    return s + "passed (" + Stoppart(r) + ")";
  }
  return s + Expectedpart(c, r) + ", " + Gotpart(c, r);
}

std::string Casejson(const Job& job, size_t index) {
  const Placedcase& pc = job.Cases[index];
  const rules::Case& c = *pc.Item;
  const Caseresult& r = job.Results[index];
  std::string s = "{\"rules\":" + Json(job.Rulefile) + ",\"file\":" + Json(*pc.File) +
                  ",\"line\":" + std::to_string(c.Line) + ",\"name\":" + Json(c.Name) +
                  ",\"input\":" + Json(c.Word);
  if (c.Haslimit) s += ",\"steplimit\":" + std::to_string(c.Limit);
  s += std::string(",\"passed\":") + (r.Ispass ? "true" : "false") + ",\"expect\":\"" +
       Expectname(c.Kind) + "\"";
  if (c.Kind == rules::Expectkind::Word) s += ",\"expected\":" + Json(c.Expected);
  s += std::string(",\"end\":\"") + Endname(r.Kind) + "\",\"steps\":" + std::to_string(r.Steps);
  if (r.Kind == Outcomekind::Loop) {
    // looprulecount can be larger than the length of looprules, because the places are cut and may
    // be absent altogether.
    s += ",\"loopfrom\":" + std::to_string(r.Loopfrom) +
         ",\"looprulecount\":" + std::to_string(r.Cyclerulecnt) + ",\"looprules\":[";
    for (size_t i = 0; i < r.Cycleplaces.size(); ++i) {
      s += (i > 0 ? ",\"" : "\"") + rules::Placetext(r.Cycleplaces[i]) + "\"";
    }
    s += "]";
  }
  const bool islimited = r.Kind == Outcomekind::Limit || r.Kind == Outcomekind::Length ||
                         r.Kind == Outcomekind::Time || r.Kind == Outcomekind::Memory;
  // This is the limit that stopped the run, in the unit of its kind: steps, bytes of the word,
  // seconds or bytes of memory. It is separate from steplimit, which is the case's own setting.
  if (islimited) s += ",\"limit\":" + std::to_string(r.Limit);
  if (Iswordknown(r.Kind)) {
    s += ",\"length\":" + std::to_string(r.Length);
    const std::string_view part = Wordpartof(c, r);
    // Both tests are needed: a part that starts at 0 may still be cut at its end, as with a long
    // word left by a loop.
    if (r.Partfrom == 0 && part.size() == r.Length) {
      s += ",\"word\":" + Json(part);
    } else {
      s += ",\"wordfrom\":" + std::to_string(r.Partfrom) + ",\"wordpart\":" + Json(part);
    }
    // Isdiffed is also set for a word case that passed, where Diffpos is merely the length of the
    // word.
    if (r.Isdiffed && !r.Ispass) s += ",\"difference\":" + std::to_string(r.Diffpos);
  }
  if (!r.Ispass) s += ",\"message\":" + Json(Caseline(job, index));
  return s + "}";
}

std::string Jobjson(const Job& job) {
  uint64_t passed = 0;
  for (const Caseresult& r : job.Results) passed += r.Ispass ? 1 : 0;
  // Everything that did not pass counts as failed, including cases still marked Notrun, so the
  // figures are final only once all results are in.
  std::string s = "{\"rules\":" + Json(job.Rulefile) + ",\"passed\":" + std::to_string(passed) +
                  ",\"failed\":" + std::to_string(job.Results.size() - passed);
  if (job.Isunusable) s += ",\"error\":" + Json(job.Ruleerror);
  return s + "}";
}

}  // namespace cases
