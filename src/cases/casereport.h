// What tavri-test reports of a case, from its result alone: the report
// line of the text report and the record of the JSON Lines report, and the
// record of a whole rule file. Nothing here starts a process or writes
// anywhere: any program that runs cases (caserun.h) can give its results
// the same words.
//
// A case line is "FILE:LINE: case NAME: " and then "passed (...)", "not
// run: WHY", or what was expected and what the run did, words shown as
// windows (wordwindow.h):
//   expected W, got W after N steps (first difference at position D)
//   expected W, stopped after N steps: the step limit, the word has M
//     characters: W (first difference at position D)
//   expected W, stopped after N steps: the length limit, the word has M
//     characters: W (first difference at position D)
//   expected W, stopped after N steps: the word after step N is the word
//     after step K, the run never ends: the rules at L:C and L:C turn W
//     into itself
//   expected W, stopped at the time limit: S seconds of CPU
//   expected W, stopped at the memory limit: SIZE
//   expected W, the run failed: TEXT
// and "expected the step limit" or "expected no end" for the other kinds
// of case.
#ifndef TAVRI_CASES_CASEREPORT_H_
#define TAVRI_CASES_CASEREPORT_H_

#include <cstddef>
#include <string>

#include "cases/job.h"

namespace cases {

// The line of case index of job, without its line feed.
std::string Caseline(const Job& job, size_t index);

// The JSON object of case index of job, without its line feed. Its
// members, in this order (those in brackets only where they apply):
//   rules, file, line, name, input, [steplimit], passed, expect ("word",
//   "limit", "never"), [expected], end ("ended", "limit", "length",
//   "loop", "time", "memory", "crash", "not run"), steps, [loopfrom,
//   looprulecount, looprules], [limit], [length, and word or wordfrom and
//   wordpart], [difference], [message]
// input is the case's word and steplimit its own step limit, so that the
// cases can be read back from their records. word is the word the run
// left, whole up to Wholewordbytes bytes; a longer one has wordpart, its
// bytes from position wordfrom on (Partbytes on each side of the first
// difference, or from the start). looprules holds the places "LINE:COLUMN"
// of the first Mostcycleplaces rules of a loop. difference and message are
// for a case that failed.
std::string Casejson(const Job& job, size_t index);

// The JSON object of a job once all its cases are done: rules, passed,
// failed and, for a rule file that cannot be used, error.
std::string Jobjson(const Job& job);

// A size in bytes as the report shows it: "N GiB", "N MiB", "N KiB" when
// it is a whole number of them, otherwise "N bytes".
std::string Sizetext(uint64_t bytes);

}  // namespace cases

#endif  // TAVRI_CASES_CASEREPORT_H_
