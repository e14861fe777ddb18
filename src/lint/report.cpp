#include "lint/report.h"

#include "driver/diagnostics.h"
#include "lint/diaglist.h"
#include "lint/lintsettings.h"
#include "lint/textplace.h"
#include "rules/ruleparser.h"
#include "text/jsontext.h"
#include "text/textbuf.h"

namespace lint {

namespace {

// Source lines longer than this are shown as a window of this many bytes.
constexpr uint64_t Maxshownbytes = 160;

// Output is handed to the system in pieces of about this size.
constexpr size_t Flushbytes = 1 << 20;

bool Iscontinuation(uint8_t c) { return (c & 0xc0) == 0x80; }

void Write(const std::string& s) {
  if (!s.empty()) driver::Writescreen(s.data(), s.size());
}

}  // namespace

void Appendsourceandcaret(std::string& out, uint64_t ofs) {
  const uint8_t* text = rules::Ruletext;
  uint64_t first, end;
  Lineof(ofs, first, end);
  uint64_t from = first, to = end;
  if (end - first > Maxshownbytes) {
    uint64_t half = Maxshownbytes / 2;
    from = ofs - first > half ? ofs - half : first;
    while (from > first && from < ofs && Iscontinuation(text[from])) ++from;
    to = from + Maxshownbytes < end ? from + Maxshownbytes : end;
    while (to < end && to > ofs + 1 && Iscontinuation(text[to])) --to;
  }
  std::string caret;
  if (from > first) {
    out += "...";
    caret += "   ";
  }
  out.append(reinterpret_cast<const char*>(text + from), static_cast<size_t>(to - from));
  if (to < end) out += "...";
  out += '\n';
  for (uint64_t i = from; i < ofs && i < to; ++i) {
    if (text[i] == '\t') caret += '\t';
    else if (!Iscontinuation(text[i])) caret += ' ';  // one cell per character
  }
  out += caret;
  out += "^\n";
}

void Formatdiagnostic(std::string& out, const std::string& displayname, size_t index) {
  const Diagnostic& d = Diaglist[index];
  rules::Textplace p = Placeof(d.Ofs);
  const char* level = d.Level == Severity::Error ? "error" : "warning";
  if (Lintsettings.Isjson) {
    static text::Textbuf line;
    line.Clear();
    line.Add("{\"file\":");
    text::Appendjsonstring(line, reinterpret_cast<const uint8_t*>(displayname.data()),
                           displayname.size());
    line.Add(",\"line\":");
    line.Adddecimal(p.Line);
    line.Add(",\"column\":");
    line.Adddecimal(p.Column);
    line.Add(",\"severity\":\"");
    line.Add(level);
    line.Add("\",\"message\":");
    text::Appendjsonstring(line, reinterpret_cast<const uint8_t*>(d.Text.data()), d.Text.size());
    line.Add("}\n");
    out.append(line.Data(), static_cast<size_t>(line.Len()));
    return;
  }
  out += displayname + ":" + std::to_string(p.Line) + ":" + std::to_string(p.Column) + ": " +
         level + ": " + d.Text + "\n";
  if (Lintsettings.Iscaret) Appendsourceandcaret(out, d.Ofs);
}

void Writereport(const std::string& displayname) {
  std::string out;
  for (size_t i = 0; i < Diaglist.size(); ++i) {
    Formatdiagnostic(out, displayname, i);
    if (out.size() >= Flushbytes) {
      Write(out);
      out.clear();
    }
  }
  Write(out);
}

}  // namespace lint
