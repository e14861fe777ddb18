/*
 * Reports run-time errors and brings the process to its end. Setinoutres leaves a failure pending
 * in the three InOutRes variables; Runerror makes one line of them in a fixed buffer, clears them,
 * closes the files, writes the line to standard error and calls Runerrorhook. Halt and Normalend
 * close the files without a report, and each of these ends goes through Endprocess, which calls
 * Exithook before the exit.
 */
#include "driver/diagnostics.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "driver/driver_testing.h"
#include "driver/reasontext.h"
#include "files/bytefile.h"
#include "files/rawwrite.h"

namespace driver {

int32_t InOutRes = 0;
// Holds a pointer to the detail's text, not a copy, so that text must stay alive until Runerror
// has composed the message.
Iodetail InOutResString = {nullptr, 0, false};
const char* InOutResCErrorString = nullptr;

namespace {

constexpr size_t Errormessagecap = 2048;
char ErrorMessageString[Errormessagecap + 1];  // and a NUL for Lastrunerror
size_t Errormessagelen = 0;

// Appends to the report being composed, cutting it at its capacity.
void Appendmessage(const char* p, size_t n) {
  // The length never passes the capacity, so this cannot wrap; text that does not fit is cut off.
  size_t room = Errormessagecap - Errormessagelen;
  if (n > room) n = room;
  if (n > 0) std::memcpy(ErrorMessageString + Errormessagelen, p, n);
  Errormessagelen += n;
}

void Appendmessage(const char* text) { Appendmessage(text, std::strlen(text)); }

// The detail replaces the % of the text. Only the directory text has quotes of its own, so its
// detail must come with Isfile false.
const char* Errortext(int32_t num) {
  switch (num) {
    case Erropendirectory: return "cannot open directory `%'";
    case Errclose: return "error while closing %";
    case Erropenread: return "cannot open % for reading";
    case Erropenwrite: return "cannot open % for writing";
    case Errgetsize: return "cannot get the size of %";
    case Errread: return "error when reading from %";
    case Errwrite: return "error when writing to %";
    case Errwritepart: return "cannot write all the data to %";
    case Erroutofheap: return "out of heap when allocating % bytes";
    default: return "run-time error %";
  }
}

void Appenddetail(const Iodetail& d) {
  if (d.Ptr == nullptr) return;
  if (d.Isfile) Appendmessage("file `");
  Appendmessage(d.Ptr, d.Len);
  if (d.Isfile) Appendmessage("'");
}

// Digits come out lowest first and are turned round, without leading zeros: 0x1f is stored as f, 1
// and appended as 1f.
void Appendhex(uint32_t v) {
  char buf[8];
  size_t n = 0;
  do {
    buf[n++] = "0123456789abcdef"[v & 15];
    v >>= 4;
  } while (v != 0);
  char out[8];
  for (size_t i = 0; i < n; ++i) out[i] = buf[n - 1 - i];
  Appendmessage(out, n);
}

// Writes a whole text to a standard stream in one request; a failure is
// left pending with the stream's internal name as detail.
void Writetostream(int fd, const char* streamname, struct iovec* iov, int cnt) {
  files::Writeallbytes(fd, iov, cnt, {streamname, std::strlen(streamname), false});
}

// Every end of the process goes through here.
[[noreturn]] void Endprocess(int status) {
  if (Exithook != nullptr) Exithook(status);
  std::exit(status);
}

}  // namespace

void (*Exithook)(int status) = nullptr;
void (*Runerrorhook)() = nullptr;
int Outofheapstatus = Runerrorstatus;

void Setinoutres(int32_t num, Iodetail detail, int syserr) {
  InOutRes = num;
  InOutResString = detail;
  // Cleared first, so that a failure without a system error does not show the reason of an earlier
  // one.
  InOutResCErrorString = nullptr;
  if (syserr != 0) {
    // The system's reasons follow the user's locale, which is read only
    // when a reason is needed: a run that fails nothing skips the work.
    static bool localeread = false;
    if (!localeread) std::setlocale(LC_MESSAGES, "");
    localeread = true;
    InOutResCErrorString = Reasontext(syserr);
  }
}

// Hashes the file's base name and the line, so the code in a message does not depend on the source
// folder but changes when the call moves to another line.
uint32_t Locationof(Callsite loc) {
  const char* file = loc.File;
  const char* base = std::strrchr(file, '/');
  base = base != nullptr ? base + 1 : file;
  uint32_t h = 2166136261u;  // FNV-1a over "base:line"
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 16777619u; };
  for (const char* p = base; *p != '\0'; ++p) mix(static_cast<unsigned char>(*p));
  mix(':');
  char digits[20];
  size_t n = Formatdecimal(loc.Line, digits);
  for (size_t i = 0; i < n; ++i) mix(static_cast<unsigned char>(digits[i]));
  return h;
}

// Writes no NUL and returns the length; buf needs room for 20 digits, the most a 64-bit value
// takes. 407 is collected as 7, 0, 4 and then reversed.
size_t Formatdecimal(uint64_t v, char* buf) {
  char tmp[20];
  size_t n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (size_t i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  return n;
}

// For Errwrite on a file out.txt the line reads: error when writing to file `out.txt', then the
// system's reason in parentheses if there is one, then the error number and the location code.
void Runerror(int32_t num, Callsite loc) {
  Errormessagelen = 0;
  const char* text = Errortext(num);
  const char* mark = std::strchr(text, '%');
  if (mark != nullptr && InOutResString.Ptr != nullptr) {
    Appendmessage(text, static_cast<size_t>(mark - text));
    Appenddetail(InOutResString);
    Appendmessage(mark + 1);
  } else {
    Appendmessage(text);
  }
  if (InOutResCErrorString != nullptr) {
    Appendmessage(" (");
    Appendmessage(InOutResCErrorString);
    Appendmessage(")");
  }
  Appendmessage(" (error #");
  char digits[20];
  Appendmessage(digits, Formatdecimal(static_cast<uint32_t>(num), digits));
  Appendmessage(" at ");
  Appendhex(Locationof(loc));
  Appendmessage(")");
  // The message is composed by now, so the pending error can go before files are closed and
  // written below.
  InOutRes = 0;
  InOutResString = {nullptr, 0, false};
  InOutResCErrorString = nullptr;

  files::Closeallfiles();
  struct iovec iov[4] = {{const_cast<char*>(Invocationname), std::strlen(Invocationname)},
                         {const_cast<char*>(": "), 2},
                         {ErrorMessageString, Errormessagelen},
                         {const_cast<char*>("\n"), 1}};
  files::Writeallbytes(2, iov, 4, {nullptr, 0, false});  // nowhere to report
  // The hook may end the process itself, as Haltsetupfault does; if it returns, the usual status
  // follows.
  if (Runerrorhook != nullptr) Runerrorhook();
  Endprocess(num == Erroutofheap ? Outofheapstatus : Runerrorstatus);
}

// The result points into the message buffer and holds until the next Runerror; it is empty before
// the first.
Bytestring Lastrunerror() {
  ErrorMessageString[Errormessagelen] = '\0';
  return {ErrorMessageString, Errormessagelen};
}

void Reportoutofheap(uint64_t size, Callsite loc) {
  // Static because InOutResString keeps a pointer to the digits; no heap is asked for to hold
  // them.
  static char digits[20];
  size_t n = Formatdecimal(size, digits);
  InOutResString = {digits, n, false};
  InOutResCErrorString = nullptr;
  // No program can go on safely without memory: the hook is not asked.
  Runerrorhook = nullptr;
  Runerror(Erroutofheap, loc);
}

// Does not call Runerrorhook, so a hook can end the run through it without being entered again.
void Halt(int32_t status) {
  files::Closeallfiles();
  Endprocess(status);
}

void Haltwithmessage(const Bytestring* items, size_t itemcnt, int32_t status, Callsite loc) {
  constexpr size_t Maxitems = 8;
  struct iovec iov[Maxitems + 1];
  int cnt = 0;
  // Items after the eighth are left out; the array's extra place is for the line feed.
  for (size_t i = 0; i < itemcnt && i < Maxitems; ++i) {
    iov[cnt++] = {const_cast<char*>(items[i].Ptr), items[i].Len};
  }
  iov[cnt++] = {const_cast<char*>("\n"), 1};
  Writetostream(2, "StdErr", iov, cnt);
  // Checked before Halt, so that a message that could not be written is handled as a run-time
  // error first.
  Checkinoutres(loc);
  Halt(status);
}

void Haltwithmessage(const char* text, int32_t status, Callsite loc) {
  Bytestring item = {text, std::strlen(text)};
  Haltwithmessage(&item, 1, status, loc);
}

void Writescreen(const char* text, size_t len, Callsite loc) {
  struct iovec iov[1] = {{const_cast<char*>(text), len}};
  Writetostream(1, "Output", iov, 1);
  Checkinoutres(loc);
}

void Normalend() {
  files::Closeallfiles();
  Endprocess(0);
}

}  // namespace driver
