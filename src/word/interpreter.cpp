#include "word/interpreter.h"

#include "word/rewrite.h"
#include "word/stepsearch.h"

namespace word {

void Interpret() {
  if (Beginstepsearch()) {
    bool ended = false;
    Runsteps(~uint64_t{0}, ended);
    return;
  }
  // A rule set too large for the automaton is searched by the direct scan.
  Matchpos m;
  for (;;) {
    const rules::Rule* r = Findstep(m);
    if (r == nullptr) return;
    Rewriteoccurrence(r, m);
    if (r->Isterm) return;
  }
}

}  // namespace word
