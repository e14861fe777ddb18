/*
 * Writes rules back in the rule format and turns byte offsets in a text into lines and columns.
 */
#include "trace/ruletext.h"

#include <algorithm>

#include "driver/growarray.h"

namespace trace {

void Appendsidetext(Textbuf& out, const uint8_t* p, uint64_t n) {
  if (n == 0) {
    out.Add("\"\"");
    return;
  }
  bool inquote = false;
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t c = p[i];
    // The double quote counts as unquotable because it would close the run. The three bytes a,
    // double quote, b come out as "a" #34 "b".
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

void Appendruletext(Textbuf& out, const rules::Rule* r) {
  out.Add("(p");
  out.Adddecimal(r->Prio);
  out.Add(r->Isterm ? " $ " : " ");
  Appendsidetext(out, r->Leftptr, r->Leftlen);
  out.Add(" => ");
  Appendsidetext(out, r->Rightptr, r->Rightlen);
  out.Add(')');
}

void Findplaces(const uint8_t* text, uint64_t size, const uint64_t* offsets, uint64_t cnt,
                Linecolumn* places) {
  driver::Growarray<uint64_t> order;  // offsets' numbers by ascending offset
  order.Reserve(cnt);
  for (uint64_t i = 0; i < cnt; ++i) order.Push(i);
  // Rules may come in another order than their text, so the offsets are visited in ascending order
  // and the text is gone through just once.
  std::stable_sort(order.Ptr, order.Ptr + cnt,
                   [offsets](uint64_t a, uint64_t b) { return offsets[a] < offsets[b]; });
  uint64_t line = 1, linestart = 0, pos = 0;
  for (uint64_t k = 0; k < cnt; ++k) {
    const uint64_t ofs = offsets[order[k]];
    for (; pos < ofs && pos < size; ++pos) {
      if (text[pos] == 10) {
        ++line;
        linestart = pos + 1;
      }
    }
    places[order[k]] = {line, ofs - linestart + 1};
  }
  order.Release();
}

}  // namespace trace
