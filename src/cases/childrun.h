// The child process of a job: loads and checks the rule file, runs the
// cases one after the other with the core reset between them, and writes
// a record for each to a pipe. The records are lines starting with byte 2,
// so that a message the core writes to standard error before it ends the
// process (which goes to the same pipe) can be told from them:
//   \2S                      the rule file is loaded and usable
//   \2E TEXT                 the rule file is not usable: TEXT, one line
//   \2C I K P STEPS FROM LIMIT DIFF \t EXPECTED \t GOT \t WORD
//                            case I (of the job) ended as K (a digit of
//                            Outcomekind), passed when P is 1; WORD is
//                            the Caseresult's Word in hexadecimal
//   \2D                      every case is done
#ifndef TAVRI_CASES_CHILDRUN_H_
#define TAVRI_CASES_CHILDRUN_H_

#include <cstddef>
#include <cstdint>

#include "cases/job.h"

namespace cases {

// Runs the job's cases from number first on, writing to fd (which is also
// standard error); ends the process.
[[noreturn]] void Runchild(const Job& job, size_t first, int fd);

// Reads one record line (without its line feed) into job; returns false
// for a line that is no record.
bool Takerecord(Job& job, const char* line, size_t len, bool& isstarted, bool& isdone,
                size_t& lastcase);

}  // namespace cases

#endif  // TAVRI_CASES_CHILDRUN_H_
