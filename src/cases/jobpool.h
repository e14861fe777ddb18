// Runs the jobs, each in a child process of its own, at most a given
// number at once: a rule file that crashes, runs out of memory or does not
// parse never stops the others. A child that ends in the middle of a case
// has that case marked as a crash, with what it said, and a new child goes
// on from the next case. Where no process can be started (the WebAssembly
// build) jobhere.cpp gives Runjobs instead: every job in the program
// itself, one after the other.
#ifndef TAVRI_CASES_JOBPOOL_H_
#define TAVRI_CASES_JOBPOOL_H_

#include <cstdint>
#include <vector>

#include "cases/job.h"

namespace cases {

// Runs every job, up to jobcnt children at once. done is called with each
// job as it is complete, in the order of the jobs; its results are given
// back after.
void Runjobs(std::vector<Job>& jobs, uint64_t jobcnt, void (*done)(const Job& job));

}  // namespace cases

#endif  // TAVRI_CASES_JOBPOOL_H_
