#include "trace/ruletext.h"

namespace trace {

void Appendsidetext(text::Textbuf& out, const uint8_t* p, uint64_t n) {
  if (n == 0) {
    out.Add("\"\"");
    return;
  }
  bool inquote = false;
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t c = p[i];
    const bool quotable = c >= 32 && c <= 126 && c != '"';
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
