// Test seam of tavri-lint: puts its process-wide state back to that of
// process start. Tests only; the program never calls it.
#ifndef TAVRI_LINT_LINT_TESTING_H_
#define TAVRI_LINT_LINT_TESTING_H_

namespace lint {

// Settings back to their defaults; no diagnostics, no parse record, no
// line index.
void Resetlint();

}  // namespace lint

#endif  // TAVRI_LINT_LINT_TESTING_H_
