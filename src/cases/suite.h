// What tavri-test checks: the jobs made from the command line. With cases
// files (-c) every rule file named is checked against all their cases;
// without, each folder named is a job of its own: its rules file against
// its input and expected, and the cases of its cases file when it has one.
#ifndef TAVRI_CASES_SUITE_H_
#define TAVRI_CASES_SUITE_H_

#include <deque>
#include <string>
#include <vector>

#include "cases/job.h"
#include "rules/casefile.h"

namespace cases {

// The jobs, in the order of the command line.
extern std::vector<Job> Jobs;

// Reads the cases files and folders of Testsettings into Jobs. A file that
// cannot be read is reported as tavri reports it, a cases file that does
// not parse as FILE:LINE:COLUMN: error: TEXT; either ends the process with
// status 2.
// REQUIRES: driver::Runerrorhook is Haltsetupfault.
void Gatherjobs();

}  // namespace cases

#endif  // TAVRI_CASES_SUITE_H_
