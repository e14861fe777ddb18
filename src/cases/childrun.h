// The child process of a job: loads and checks the rule file, runs the
// cases one after the other with the core reset between them, and sends a
// record for each to the parent on a pipe of its own. Its standard error,
// where the core writes a message before it ends the process, goes to
// another pipe: no byte of a message, a file name or a word can be taken
// for a record.
//
// A record is its kind (one byte), the length of its body (4 bytes, least
// significant first) and the body: numbers as 8 bytes, least significant
// first, and byte strings as their length (a number) and their bytes.
//   S  CPU                  the rule file is loaded and usable
//   E  TEXT                 the rule file is not usable: TEXT, one line
//   C  I CPU RESULT         case I (of the job) is done (Caseresult, less
//                           its Cpunanos and Crashtext)
//   D                       every case is done
// CPU is the child's CPU time so far, in nanoseconds.
#ifndef TAVRI_CASES_CHILDRUN_H_
#define TAVRI_CASES_CHILDRUN_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "cases/job.h"
#include "trace/loopguard.h"

namespace cases {

// The exit statuses of a child that ends before its cases are done: the
// parent has gone (its pipe is closed), or the memory ran out.
constexpr int Childorphanstatus = 3;
constexpr int Childoutofheapstatus = 4;

// Runs the job's cases from number first on, sending the records to fd;
// ends the process. forward makes the steps of each run
// (trace::Runguarded), null for a plain run's.
[[noreturn]] void Runchild(const Job& job, size_t first, int fd, trace::Forwardsteps forward);

// A record of kind with body, and the record of case index, done with the
// child's CPU time so far at cpunanos.
std::string Makerecord(char kind, const std::string& body);
std::string Caserecord(size_t index, uint64_t cpunanos, const Caseresult& r);

// What the parent has of a child's records so far.
struct Channelstate {
  std::string Pending;  // bytes not yet a whole record
  bool Isstarted;       // S came
  bool Isdone;          // D came
  bool Isanycase;       // a C came
  size_t Lastcase;      // the case of the last C
  uint64_t Cpunanos;    // CPU of the last S or C
  bool Isbad;           // a record that cannot be read came: no more are taken
};

// Takes the whole records in st.Pending into job and st, leaving the rest;
// false once a record cannot be read (a case out of turn, a bad kind or
// length).
bool Takerecords(Job& job, size_t first, Channelstate& st);

}  // namespace cases

#endif  // TAVRI_CASES_CHILDRUN_H_
