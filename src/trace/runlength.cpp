/*
 * Holds the base values behind Runlength and works out the largest growth of a step by walking the
 * whole rule list.
 */
#include "trace/runlength.h"

#include "rules/rulelist.h"

namespace trace {

uint64_t Runlengthbase = 0;
uint64_t Rungrowthbase = 0;

uint64_t Mostgrowth() {
  uint64_t most = 0;
  for (const rules::Rule* r = rules::Fstruleptr; r != nullptr; r = r->Nextptr) {
    // A shrinking rule counts as 0 instead of wrapping round: left 5, right 3 gives 0.
    const uint64_t grow = r->Rightlen > r->Leftlen ? r->Rightlen - r->Leftlen : 0;
    if (grow > most) most = grow;
  }
  return most;
}

}  // namespace trace
