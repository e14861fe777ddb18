/*
 * Writes the trace lines. For each line, Gatherpiece copies the bytes near the step out of the
 * linked word into Piece, the caller composes the opening fields in Line, and Addword picks the
 * window, completes the line and sends it. Line and Piece are shared and reused from step to step,
 * so one line must be finished before the next is begun.
 */
#include "trace/steplines.h"

#include "driver/growarray.h"
#include "text/jsontext.h"
#include "text/wordtext.h"
#include "trace/errstream.h"
#include "trace/ruletable.h"
#include "trace/traceoptions.h"
#include "trace/wordindex.h"
#include "word/wordstore.h"

namespace trace {

bool Iswindowindexed = false;

namespace {

// Cleared rather than released between lines, so that its storage can serve the next step.
text::Textbuf Line;
driver::Growarray<uint8_t> Piece;  // the bytes around the step

// Fills Piece with what a window around the mark can show and describes it.
text::Wordpiece Gatherpiece(uint64_t len, uint64_t mark, uint64_t marklen, bool ismarked) {
  const uint64_t width = Tracesettings.Width;
  const uint64_t from = text::Gatherfrom(mark, width);
  const uint64_t to = text::Gatherto(len, mark, marklen, width);
  Piece.Cnt = 0;
  Piece.Reserve(to - from);
  if (to > from) {
    // With the index, the walk starts at the node for from and the skipping loop below makes no
    // turn. Without it, the walk starts at the head and passes over from nodes, which gets slow
    // far into a long word.
    word::Chlstref p = Iswindowindexed ? Nodeatpos(from) : word::Fstchlstelmptr;
    for (uint64_t i = Iswindowindexed ? from : 0; i < from; ++i) p = word::Nodebase[p].Nextptr;
    for (uint64_t i = from; i < to; ++i) {
      Piece.Ptr[Piece.Cnt++] = word::Nodebase[p].Ch;
      p = word::Nodebase[p].Nextptr;
    }
  }
  // Points into Piece without a copy, so the result holds only until the next call.
  return {Piece.Ptr, from, len, mark, marklen, ismarked};
}

void Addfield(const char* name, uint64_t v) {
  Line.Add(",\"");
  Line.Add(name);
  Line.Add("\":");
  Line.Adddecimal(v);
}

// The word's fields and the end of a line.
void Addword(const text::Wordpiece& w) {
  const text::Wordwindow win = text::Choosewindow(w, Tracesettings.Width);
  if (Tracesettings.Isjson) {
    Addfield("length", w.Len);
    Addfield("from", win.From);
    Line.Add(",\"word\":");
    // The window counts positions in the whole word, while the bytes begin at w.Start: with Start
    // 90 and From 100, the text begins 10 bytes into the piece.
    text::Appendjsonstring(Line, w.P + (win.From - w.Start), win.To - win.From);
    Line.Add("}\n");
  } else {
    text::Appendwindowtext(Line, w, win);
    Line.Add('\n');
  }
  Puterrtext(Line);
}

}  // namespace

void Putstartline(uint64_t len) {
  const text::Wordpiece w = Gatherpiece(len, 0, 0, false);
  Line.Clear();
  // Leaves the JSON object open; Addword adds its last fields and the closing brace.
  Line.Add(Tracesettings.Isjson ? "{\"step\":0" : "step 0: ");
  Addword(w);
}

void Putstepline(uint64_t step, const word::Stepreport& r, uint64_t len) {
  // The mark covers the right side just written. When that is empty the mark has length 0, yet the
  // piece still counts as marked, unlike that of the start line.
  const text::Wordpiece w = Gatherpiece(len, r.Pos, r.Rule->Rightlen, true);
  Line.Clear();
  if (Tracesettings.Isjson) {
    const Ruleentry& e = Ruletable[r.Ruleid];
    Line.Add("{\"step\":");
    Line.Adddecimal(step);
    // Widened before the 1 is added, so the sum can't wrap in a narrower type.
    Addfield("rule", uint64_t{r.Ruleid} + 1);
    Addfield("line", e.Place.Line);
    Addfield("column", e.Place.Column);
    Addfield("priority", r.Rule->Prio);
    Line.Add(r.Rule->Isterm ? ",\"terminating\":true,\"left\":"
                            : ",\"terminating\":false,\"left\":");
    text::Appendjsonstring(Line, r.Rule->Leftptr, r.Rule->Leftlen);
    Line.Add(",\"right\":");
    text::Appendjsonstring(Line, r.Rule->Rightptr, r.Rule->Rightlen);
    Addfield("pos", r.Pos);
  } else {
    Line.Add("step ");
    Line.Adddecimal(step);
    Line.Add(": ");
    Appendruleref(Line, r.Ruleid);
    Line.Add(" pos ");
    Line.Adddecimal(r.Pos);
    Line.Add(": ");
  }
  Addword(w);
}

}  // namespace trace
