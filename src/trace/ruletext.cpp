#include "trace/ruletext.h"

#include "text/wordtext.h"

namespace trace {

void Appendsidetext(text::Textbuf& out, const uint8_t* p, uint64_t n) {
  if (n == 0) {
    out.Add("\"\"");
    return;
  }
  bool inquote = false;
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t c = p[i];
    // A valid UTF-8 sequence goes in the quotes whole when it is shown as
    // text.
    const uint64_t seqlen = c >= 0x80 && text::Isutf8text ? text::Utf8length(p + i, n - i) : 0;
    const bool quotable = (c >= 32 && c <= 126 && c != '"') || seqlen > 0;
    if (quotable && !inquote) {
      if (i > 0) out.Add(' ');
      out.Add('"');
      inquote = true;
    } else if (!quotable) {
      if (inquote) out.Add('"');
      inquote = false;
      if (i > 0) out.Add(' ');
      out.Add('#');
      out.Adddecimal(c);
      continue;
    }
    if (seqlen > 0) {
      out.Add(reinterpret_cast<const char*>(p + i), seqlen);
      i += seqlen - 1;
      continue;
    }
    out.Add(static_cast<char>(c));
  }
  if (inquote) out.Add('"');
}

void Appendruletext(text::Textbuf& out, const rules::Rule* r) {
  out.Add("(p");
  out.Adddecimal(r->Prio);
  out.Add(r->Isterm ? " $ " : " ");
  Appendsidetext(out, r->Leftptr, r->Leftlen);
  out.Add(" => ");
  Appendsidetext(out, r->Rightptr, r->Rightlen);
  out.Add(')');
}

}  // namespace trace
