/*
 * Composes the closing statistics from Runinfo and the rule table, as text or as one line of JSON.
 * Both forms are built whole in a local buffer, which goes out in a single Puterrtext call and is
 * then released. They share Addtimes, which takes the words between its two numbers from the
 * caller.
 */
#include "trace/statsreport.h"

#include <cstdio>

#include "text/jsontext.h"
#include "trace/errstream.h"
#include "trace/ruletable.h"
#include "trace/runrecord.h"
#include "trace/traceoptions.h"

namespace trace {

namespace {

// Starts with a comma, so another field must already stand before it in the object. The name goes
// out unescaped and has to be plain text.
void Addfield(text::Textbuf& out, const char* name, uint64_t v) {
  out.Add(",\"");
  out.Add(name);
  out.Add("\":");
  out.Adddecimal(v);
}

// Seconds with six decimals, and whole steps per second (0 for no time).
void Addtimes(text::Textbuf& out, const char* between) {
  const Runrecord& r = Runinfo;
  char buf[64];
  // Cut off, not rounded: 1234567890 ns gives 1 and 234567890 / 1000 = 234567, so 1.234567. The
  // %06 keeps leading zeros, without which 5000 ns would read 0.5 instead of 0.000005.
  std::snprintf(buf, sizeof buf, "%llu.%06llu",
                static_cast<unsigned long long>(r.Cpunanos / 1000000000u),
                static_cast<unsigned long long>(r.Cpunanos % 1000000000u / 1000u));
  out.Add(buf);
  out.Add(between);
  // Worked out in double because steps times 1e9 would overflow 64 bits from about 18.4 billion
  // steps on. A time of 0 is caught first, as the quotient would not fit the integer it is cast
  // to.
  const double persec = r.Cpunanos > 0
                            ? static_cast<double>(r.Stepcnt) * 1e9 / static_cast<double>(r.Cpunanos)
                            : 0;
  out.Adddecimal(static_cast<uint64_t>(persec));
}

void Puttextstats() {
  const Runrecord& r = Runinfo;
  text::Textbuf out;
  out.Add("steps: ");
  out.Adddecimal(r.Stepcnt);
  out.Add("\nend: ");
  switch (r.End) {
    case Endkind::Terminated:
      out.Add("terminating ");
      Appendruleref(out, r.Endrule);
      break;
    case Endkind::Limit: out.Add("step limit"); break;
    case Endkind::Toolong: out.Add("length limit"); break;
    case Endkind::Loop:
      out.Add("loop, the word after step ");
      out.Adddecimal(r.Loopto);
      out.Add(" is the word after step ");
      out.Adddecimal(r.Loopfrom);
      break;
    // Running lands here as well as Norule, so End has to be settled before the statistics are
    // written.
    default: out.Add("no rule applies");
  }
  out.Add("\nlength: start ");
  out.Adddecimal(r.Startlen);
  out.Add(", final ");
  out.Adddecimal(r.Curlen);
  out.Add(", peak ");
  out.Adddecimal(r.Peaklen);
  out.Add("\ncpu: ");
  Addtimes(out, " s, ");
  out.Add(" steps/s\n");
  for (uint64_t k = 0; k < Ruletable.Cnt; ++k) {
    Appendruleref(out, k);
    out.Add(": ");
    out.Adddecimal(Ruletable[k].Appliedcnt);
    out.Add('\n');
  }
  Puterrtext(out);
  out.Release();
}

void Putjsonstats() {
  const Runrecord& r = Runinfo;
  text::Textbuf out;
  out.Add("{\"steps\":");
  out.Adddecimal(r.Stepcnt);
  switch (r.End) {
    case Endkind::Terminated:
      out.Add(",\"end\":\"terminated\"");
      // Endrule counts from 0, while the "rule" numbers in the array below count from 1; adding 1
      // makes the two agree.
      Addfield(out, "endrule", r.Endrule + 1);
      break;
    case Endkind::Limit: out.Add(",\"end\":\"limit\""); break;
    case Endkind::Toolong: out.Add(",\"end\":\"maxlength\""); break;
    case Endkind::Loop:
      out.Add(",\"end\":\"loop\"");
      Addfield(out, "loopfrom", r.Loopfrom);
      Addfield(out, "loopto", r.Loopto);
      break;
    default: out.Add(",\"end\":\"norule\"");
  }
  Addfield(out, "startlength", r.Startlen);
  Addfield(out, "finallength", r.Curlen);
  Addfield(out, "peaklength", r.Peaklen);
  out.Add(",\"cpuseconds\":");
  Addtimes(out, ",\"stepspersecond\":");
  out.Add(",\"rules\":[");
  for (uint64_t k = 0; k < Ruletable.Cnt; ++k) {
    const Ruleentry& e = Ruletable[k];
    // The comma goes before every entry but the first, so an empty table still gives a valid [].
    out.Add(k > 0 ? ",{\"rule\":" : "{\"rule\":");
    out.Adddecimal(k + 1);
    Addfield(out, "line", e.Place.Line);
    Addfield(out, "column", e.Place.Column);
    Addfield(out, "priority", e.Rule->Prio);
    out.Add(e.Rule->Isterm ? ",\"terminating\":true,\"left\":"
                           : ",\"terminating\":false,\"left\":");
    text::Appendjsonstring(out, e.Rule->Leftptr, e.Rule->Leftlen);
    out.Add(",\"right\":");
    text::Appendjsonstring(out, e.Rule->Rightptr, e.Rule->Rightlen);
    Addfield(out, "applied", e.Appliedcnt);
    out.Add('}');
  }
  out.Add("]}\n");
  Puterrtext(out);
  out.Release();
}

}  // namespace

void Putstats() {
  if (Tracesettings.Isjson) Putjsonstats();
  else Puttextstats();
}

}  // namespace trace
