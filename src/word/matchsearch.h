// The match search: which rule applies to the current word, and where.
#ifndef TAVRI_WORD_MATCHSEARCH_H_
#define TAVRI_WORD_MATCHSEARCH_H_

#include "rules/rulelist.h"
#include "word/stepreport.h"

namespace word {

// The direct scan for a step: the first rule of the list, from Fstruleptr
// on, whose left side occurs in the word, and its leftmost occurrence.
// Returns null when no rule applies. Keeps a copy of as much of the word as
// it has read (1.25 bytes a character, in room that doubles as it grows),
// which serves every rule of the step and, after Followrewrite, the next.
const rules::Rule* Findstep(Matchpos& m);

// Findstep with a bound on its work, counted in units of about a
// nanosecond: it gives up once the work would pass budget, sets gaveup and
// returns null. budget is lowered by the work done either way.
const rules::Rule* Findstepwithin(Matchpos& m, uint64_t& budget, bool& gaveup);

// The number in the list of the rule that the last Findstep returned, and
// the position of its occurrence (from 0).
void Lastanswer(uint32_t& id, uint64_t& pos);

// Tells the direct scan that the occurrence that the last Findstep returned
// has been rewritten with the rule it returned, and nothing else: the next
// Findstep goes on with the copy, rewritten the same way.
void Followrewrite();

// Drops the copy of the word; the next Findstep starts afresh. Called by
// Resetwordstore.
void Resetmatchsearch();

}  // namespace word

#endif  // TAVRI_WORD_MATCHSEARCH_H_
