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

// Reads the cases files and folders of Testsettings into Jobs. A cases
// file that cannot be read is reported as tavri reports it, one that does
// not parse as FILE:LINE:COLUMN: error: TEXT, one without a case as
// "PROGRAM: cases file `FILE' holds no case"; each ends the run as a
// fault of the set-up. A folder whose input, expected or cases file cannot
// be read or used is a job that does not run (Iscasefault), with that
// line as its error; the other folders are checked.
// REQUIRES: driver::Runerrorhook is Haltsetupfault.
void Gatherjobs();

}  // namespace cases

#endif  // TAVRI_CASES_SUITE_H_
