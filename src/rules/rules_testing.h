// Test seam of the rules subsystem. Tests only.
#ifndef TAVRI_RULES_RULES_TESTING_H_
#define TAVRI_RULES_RULES_TESTING_H_

namespace rules {

// Frees the final rule list and empties it.
void Resetrulelist();

}  // namespace rules

#endif  // TAVRI_RULES_RULES_TESTING_H_
