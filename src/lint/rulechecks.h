// The checks of the final rule list, in the order the rules are tried: the
// two checks of tavri (a first rule that searches the empty word and does
// not terminate; rules sharing a priority), each failure reported with its
// places, the rules that can never apply, a run that can never end
// whatever the word, and a rule that leaves the word as it was and does
// not terminate.
#ifndef TAVRI_LINT_RULECHECKS_H_
#define TAVRI_LINT_RULECHECKS_H_

namespace lint {

// Checks rules::Fstruleptr, the final list of rules::Ruletext. The two
// checks of tavri run only when driver::Settings.Ischeck is set; the
// warnings only when iswarnings is.
void Checkfinallist(bool iswarnings = true);

}  // namespace lint

#endif  // TAVRI_LINT_RULECHECKS_H_
