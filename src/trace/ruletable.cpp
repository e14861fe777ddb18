/*
 * Builds the rule table in one pass over the final rule list, then finds the places of all rules
 * with a single Findplaces call. Appendruleref reads both the table and Ruletexts, so
 * Makeruletable has to run first.
 */
#include "trace/ruletable.h"

#include "rules/ruleparser.h"

namespace trace {

driver::Growarray<Ruleentry> Ruletable;
text::Textbuf Ruletexts;

void Makeruletable() {
  Ruletable.Cnt = 0;
  Ruletexts.Clear();
  driver::Growarray<uint64_t> offsets;
  for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) {
    // The text is kept as offsets, not pointers, as Ruletexts may move while it grows.
    Ruleentry e = {r, {0, 0}, Ruletexts.Len(), 0, 0};
    Appendruletext(Ruletexts, r);
    e.Textto = Ruletexts.Len();
    Ruletable.Push(e);
    offsets.Push(r->Textofs);
  }
  driver::Growarray<rules::Textplace> places;
  places.Reserve(offsets.Cnt);
  rules::Findplaces(rules::Ruletext, rules::Ruletextsize, offsets.Ptr, offsets.Cnt, places.Ptr);
  // Offsets were pushed in list order, so place k belongs to entry k.
  for (uint64_t k = 0; k < Ruletable.Cnt; ++k) Ruletable[k].Place = places[k];
  offsets.Release();
  places.Release();
}

void Appendruleref(text::Textbuf& out, uint64_t k) {
  const Ruleentry& e = Ruletable[k];
  char place[rules::Placebytes];
  out.Add("rule at ");
  out.Add(place, rules::Formatplace(e.Place, place));
  out.Add(' ');
  out.Add(Ruletexts.Data() + e.Textfrom, e.Textto - e.Textfrom);
}

}  // namespace trace
