#include "lint/report.h"

#include "driver/diagnostics.h"
#include "lint/diaglist.h"
#include "lint/lintsettings.h"
#include "lint/textplace.h"
#include "rules/ruleparser.h"

namespace lint {

namespace {

// Source lines longer than this are shown as a window of this many bytes.
constexpr uint64_t Maxshownbytes = 160;

// Output is handed to the system in pieces of about this size.
constexpr size_t Flushbytes = 1 << 20;

bool Iscontinuation(uint8_t c) { return (c & 0xc0) == 0x80; }

// Length of the valid UTF-8 sequence at p (n bytes left), 0 if there is none.
size_t Utf8length(const uint8_t* p, size_t n) {
  uint8_t c = p[0];
  size_t len;
  uint8_t lo = 0x80, hi = 0xbf;  // the range of the second byte
  if (c < 0x80) return 1;
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3;
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;  // no surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;
  } else {
    return 0;
  }
  if (n < len || p[1] < lo || p[1] > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    if (!Iscontinuation(p[k])) return 0;
  }
  return len;
}

void Write(const std::string& s) {
  if (!s.empty()) driver::Writescreen(s.data(), s.size());
}

}  // namespace

void Appendjsonstring(std::string& out, const char* p, size_t n) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  size_t i = 0;
  while (i < n) {
    uint8_t c = b[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      switch (c) {
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
          static const char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        }
      }
      ++i;
    } else {
      size_t len = Utf8length(b + i, n - i);
      if (len == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(p + i, len);
        i += len;
      }
    }
  }
}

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
  Place p = Placeof(d.Ofs);
  const char* level = d.Level == Severity::Error ? "error" : "warning";
  if (Lintsettings.Isjson) {
    out += "{\"file\":\"";
    Appendjsonstring(out, displayname.data(), displayname.size());
    out += "\",\"line\":" + std::to_string(p.Line) + ",\"column\":" + std::to_string(p.Column) +
           ",\"severity\":\"" + level + "\",\"message\":\"";
    Appendjsonstring(out, d.Text.data(), d.Text.size());
    out += "\"}\n";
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
