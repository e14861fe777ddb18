#include "lint/report.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "driver/diagnostics.h"
#include "lint/diaglist.h"
#include "lint/lintsettings.h"
#include "lint/textplace.h"
#include "rules/ruleparser.h"
#include "text/jsontext.h"
#include "text/textbuf.h"
#include "text/wordtext.h"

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
  // A short line of printable ASCII, the common case, goes in whole.
  if (end - first <= Maxshownbytes &&
      std::all_of(text + first, text + end, [](uint8_t c) { return c >= 32 && c <= 126; })) {
    out.append(reinterpret_cast<const char*>(text + first), static_cast<size_t>(end - first));
    out += '\n';
    out.append(static_cast<size_t>(ofs - first), ' ');
    out += "^\n";
    return;
  }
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
  // Printable ASCII and tabs as they are, UTF-8 characters as text when
  // text::Isutf8text (a byte order mark is not shown so: it is invisible),
  // every other byte as #N; the caret line has a blank for every column
  // before the byte at ofs (a tab for a tab), so that the caret stands
  // under the character that holds it.
  for (uint64_t i = from; i < to;) {
    const uint8_t c = text[i];
    uint64_t len = 1;
    size_t cells;
    if (c == '\t' || (c >= 32 && c <= 126)) {
      out += static_cast<char>(c);
      cells = 1;
    } else if (c >= 0x80 && text::Isutf8text && (len = text::Utf8length(text + i, to - i)) > 0 &&
               !(len == 3 && c == 0xef && text[i + 1] == 0xbb && text[i + 2] == 0xbf)) {
      out.append(reinterpret_cast<const char*>(text + i), static_cast<size_t>(len));
      cells = 1;
    } else {
      len = 1;
      char digits[20];
      out += '#';
      cells = 1 + driver::Formatdecimal(c, digits);
      out.append(digits, cells - 1);
    }
    if (i + len <= ofs) caret.append(cells, c == '\t' ? '\t' : ' ');
    i += len;
  }
  if (to < end) out += "...";
  out += '\n';
  out += caret;
  out += "^\n";
}

size_t Formatdiagnostichead(const rules::Textplace& p, Severity level, char* buf) {
  size_t n = 0;
  buf[n++] = ':';
  n += rules::Formatplace(p, buf + n);
  const std::string_view levelpart = level == Severity::Error ? ": error: " : ": warning: ";
  std::memcpy(buf + n, levelpart.data(), levelpart.size());
  return n + levelpart.size();
}

std::string Diagnosticline(const std::string& file, const rules::Textplace& p, Severity level,
                           const std::string& text) {
  char head[Diagnosticheadbytes];
  const size_t n = Formatdiagnostichead(p, level, head);
  std::string line = file;
  line.append(head, n);
  return line + text;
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
    static std::string message;
    message.clear();
    Appenddiagnostictext(message, d);
    text::Appendjsonstring(line, reinterpret_cast<const uint8_t*>(message.data()), message.size());
    line.Add("}\n");
    out.append(line.Data(), static_cast<size_t>(line.Len()));
    return;
  }
  // Appended piece by piece: a line a warning, and a million warnings
  // must not cost a million temporary strings.
  char head[Diagnosticheadbytes];
  const size_t n = Formatdiagnostichead(p, d.Level, head);
  out += displayname;
  out.append(head, n);
  Appenddiagnostictext(out, d);
  out += '\n';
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
