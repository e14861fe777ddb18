// The Markov interpreter: rewrites the word in place by the rule list.
#ifndef TAVRI_WORD_INTERPRETER_H_
#define TAVRI_WORD_INTERPRETER_H_

namespace word {

// Fourth phase of a run. In each step the first rule that applies replaces
// the leftmost occurrence of its left side by its right side; the run ends
// after a terminating rule or when no rule applies. No step limit.
void Interpret();

}  // namespace word

#endif  // TAVRI_WORD_INTERPRETER_H_
