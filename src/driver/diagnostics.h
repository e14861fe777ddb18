// How a run ends: the normal end, the program's own fatal message with its
// exit status, and the run-time error report (exit status 42) made from the
// pending I/O result. Also the one way messages and screens are written.
#ifndef TAVRI_DRIVER_DIAGNOSTICS_H_
#define TAVRI_DRIVER_DIAGNOSTICS_H_

#include <cstddef>
#include <cstdint>

#include "driver/settings.h"

namespace driver {

// A place in the source: a call site, for the location in reports.
struct Callsite {
  const char* File;
  uint32_t Line;
};

// Used as a default argument, gives the site of the call that omits it.
constexpr Callsite Here(const char* file = __builtin_FILE(), uint32_t line = __builtin_LINE()) {
  return {file, line};
}

// Run-time error numbers. Each has a text in the report (see diagnostics.cpp).
constexpr int32_t Erropendirectory = 401;  // cannot open directory `%'
constexpr int32_t Errclose = 418;          // error while closing %
constexpr int32_t Erropenread = 442;       // cannot open % for reading
constexpr int32_t Erropenwrite = 443;      // cannot open % for writing
constexpr int32_t Errgetsize = 446;        // cannot get the size of %
constexpr int32_t Errread = 464;           // error when reading from %
constexpr int32_t Errwrite = 466;          // error when writing to %
constexpr int32_t Errwritepart = 467;      // cannot write all the data to %
constexpr int32_t Erroutofheap = 853;      // out of heap when allocating % bytes

// Exit status of every run-time error report.
constexpr int Runerrorstatus = 42;

// The detail of a pending failure: a file name (shown as file `NAME'), or a
// bare text such as a stream's internal name or a directory name.
struct Iodetail {
  const char* Ptr;  // null when there is no detail
  size_t Len;
  bool Isfile;  // wrap the text as file `...'
};

// The pending result of the last file or stream operation: 0 when nothing
// is pending. The detail and the reason stay valid until the report is made.
extern int32_t InOutRes;
extern Iodetail InOutResString;
extern const char* InOutResCErrorString;  // the system's reason, or null

// Records a failure as pending. syserr is the system's error code, 0 when
// the failure has no system reason.
void Setinoutres(int32_t num, Iodetail detail, int syserr);

// The test that follows every file or stream operation: a pending failure
// becomes the run-time error report, located at the caller.
inline void Checkinoutres(Callsite loc = Here());

// Makes the run-time error report for failure num with the pending detail
// and reason, and ends the process with exit status 42.
[[noreturn]] void Runerror(int32_t num, Callsite loc);

// Null in tavri. A program that goes on after a failed operation (a checker
// that reads one file after another) sets it: the run-time error report
// then calls it, once the report line is written and the files are closed,
// in place of ending the process. It leaves by throwing, to a place of the
// program that can go on, or ends the process with a status of the
// program's own (Halt); should it return, the process ends as usual.
extern void (*Runerrorhook)();

// The text of the last run-time error report, as written after the
// invocation name and ": ", without the line feed: for a program whose
// hook goes on (Runerrorhook) and repeats it in a report of its own.
Bytestring Lastrunerror();

// The out-of-memory failure: report 853 with the requested size. It ends
// the process with Outofheapstatus also where Runerrorhook is set.
[[noreturn]] void Reportoutofheap(uint64_t size, Callsite loc = Here());

// The exit status of the out-of-memory failure: Runerrorstatus, unless a
// program with statuses of its own sets another.
extern int Outofheapstatus;

// Closes every data file still open, ignoring failures, and ends the process
// with the given status. Writes nothing.
[[noreturn]] void Halt(int32_t status);

// The program's own fatal message: the items and a line feed in one write to
// standard error, then Halt(status). A failed write is a run-time error.
[[noreturn]] void Haltwithmessage(const Bytestring* items, size_t itemcnt, int32_t status,
                                  Callsite loc = Here());
[[noreturn]] void Haltwithmessage(const char* text, int32_t status, Callsite loc = Here());

// Writes a screen to standard output in one request. A failed write is a
// run-time error on "Output".
void Writescreen(const char* text, size_t len, Callsite loc = Here());

// The normal end: closes what is open, exit status 0.
[[noreturn]] void Normalend();

// The location written in a report: a stable number for a call site, made
// from its file's base name and its line.
uint32_t Locationof(Callsite loc);

// Writes v in unsigned decimal into buf (at least 20 bytes); returns the
// number of digits.
size_t Formatdecimal(uint64_t v, char* buf);

inline void Checkinoutres(Callsite loc) {
  if (InOutRes != 0) Runerror(InOutRes, loc);
}

}  // namespace driver

#endif  // TAVRI_DRIVER_DIAGNOSTICS_H_
