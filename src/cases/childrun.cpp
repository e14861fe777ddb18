/*
 * Runs the cases of a job in a child process and carries their results to the parent as framed
 * records, with both ends of the format kept here. Runchild sends 'S', a 'C' for each case it
 * finishes and then 'D', or a lone 'E' when the rules cannot be loaded, and it never returns. In
 * the parent, Takerecords removes the complete records from Pending and fills job.Results.
 * Caserecord and Takerecords must agree on every field and its order, since the bodies carry no
 * field names.
 */
#include "cases/childrun.h"

#include <sys/time.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "cases/caserun.h"
#include "cases/jobcase.h"
#include "cases/testsettings.h"
#include "driver/diagnostics.h"
#include "driver/settings.h"
#include "files/rawwrite.h"

namespace cases {

namespace {

// Set by Runchild before the first record is sent; Sendrecord writes to it.
int Outfd = -1;

// ---- Records ----

void Putnumber(std::string& out, uint64_t v) {
  // Lowest byte first on any machine: 258 is sent as 2, 1 and six zeros. Getnumber reverses this.
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void Putbytes(std::string& out, const std::string& s) {
  Putnumber(out, s.size());
  out += s;
}

// Sends a record; a parent that has gone ends the child.
void Sendrecord(const std::string& record) {
  struct iovec iov[1] = {{const_cast<char*>(record.data()), record.size()}};
  files::Writeallbytes(Outfd, iov, 1, {"Parent", 6, false});
  if (driver::InOutRes != 0) ::_exit(Childorphanstatus);
}

uint64_t Cpunow() {
  struct timespec t;
  if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// Reads a record's body; a read past its end sets Isbad.
struct Bodyreader {
  const char* P;
  size_t N;
  bool Isbad;
};

uint64_t Getnumber(Bodyreader& r) {
  // A short read returns 0 and leaves Isbad set, so a caller can read a whole row of fields and
  // test once at the end.
  if (r.N < 8) {
    r.Isbad = true;
    return 0;
  }
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t{static_cast<unsigned char>(r.P[i])} << (8 * i);
  r.P += 8;
  r.N -= 8;
  return v;
}

std::string Getbytes(Bodyreader& r) {
  const uint64_t n = Getnumber(r);
  // The length is checked against what remains before any string of that size is made.
  if (n > r.N) {
    r.Isbad = true;
    return std::string();
  }
  std::string s(r.P, static_cast<size_t>(n));
  r.P += n;
  r.N -= n;
  return s;
}

// The body of the largest record a child sends: a word part, a few places.
constexpr uint64_t Mostbody = 1 << 16;

// ---- The child ----

// The CPU time limit of a case: SIGPROF ends the child once the case has
// used it (0: none, which also takes it back).
void Armtimelimit(uint64_t seconds) {
  // The interval stays zero, so the timer fires once. Setting it again starts the count afresh,
  // which gives each case its full time.
  struct itimerval v = {};
  v.it_value.tv_sec = static_cast<time_t>(seconds);
  ::setitimer(ITIMER_PROF, &v, nullptr);
}

// Memory that runs out outside the core's heap ends the child as the
// core's out-of-heap report does, with a word on standard error.
void Endoutofmemory() {
  // This runs when operator new has failed, so it writes from existing bytes and allocates nothing
  // itself. It must not return, or operator new would try again and call it without end.
  const char* name = driver::Invocationname;
  struct iovec iov[2] = {{const_cast<char*>(name), std::strlen(name)},
                         {const_cast<char*>(": out of memory\n"), 16}};
  files::Writeallbytes(2, iov, 2, {nullptr, 0, false});
  ::_exit(Childoutofheapstatus);
}

}  // namespace

std::string Makerecord(char kind, const std::string& body) {
  std::string s(1, kind);
  for (int i = 0; i < 4; ++i) s += static_cast<char>((body.size() >> (8 * i)) & 0xff);
  return s + body;
}

std::string Caserecord(size_t index, uint64_t cpunanos, const Caseresult& r) {
  std::string b;
  // cpunanos is the running total of the process, not the time of this case; Takerecords does the
  // subtraction.
  for (uint64_t v :
       {uint64_t{index}, cpunanos, uint64_t(r.Kind), uint64_t{r.Ispass}, r.Steps, r.Loopfrom,
        r.Limit, r.Length, uint64_t{r.Isdiffed}, r.Diffpos, r.Partfrom, uint64_t{r.Isexpected}}) {
    Putnumber(b, v);
  }
  Putbytes(b, r.Wordpart);
  Putnumber(b, r.Cyclerulecnt);
  Putnumber(b, r.Cycleplaces.size());
  for (const rules::Textplace& p : r.Cycleplaces) {
    Putnumber(b, p.Line);
    Putnumber(b, p.Column);
  }
  return Makerecord('C', b);
}

void Runchild(const Job& job, size_t first, int fd, trace::Forwardsteps forward) {
  Outfd = fd;
  driver::Runerrorhook = nullptr;  // a failure ends the child as it ends tavri
  driver::Outofheapstatus = Childoutofheapstatus;
  std::set_new_handler(Endoutofmemory);
  std::string why;
  // The failure travels in the 'E' record, so the exit status is still 0.
  if (!Loadjobrules(job.Rulefile, why)) {
    std::string body;
    Putbytes(body, why);
    Sendrecord(Makerecord('E', body));
    ::_exit(0);
  }
  // The times are for the JUnit report alone; without it each case is
  // spared a system call.
  const Testsettingsrecord& t = Testsettings;
  const bool istimed = t.Junitfile != nullptr;
  std::string body;
  // This first reading is the base for the first case, which keeps the loading of the rules out of
  // its time.
  Putnumber(body, istimed ? Cpunow() : 0);
  Sendrecord(Makerecord('S', body));
  for (size_t i = first; i < job.Cases.size(); ++i) {
    if (t.Timelimit != 0) Armtimelimit(t.Timelimit);
    const Caseresult r = Checkcase(*job.Cases[i].Item, t.Steplimit, t.Lengthlimit, forward);
    // The timer is taken back before the record is sent, so a slow send cannot end a case that has
    // finished.
    if (t.Timelimit != 0) Armtimelimit(0);
    Sendrecord(Caserecord(i, istimed ? Cpunow() : 0, r));
  }
  Sendrecord(Makerecord('D', std::string()));
  ::_exit(0);
}

bool Takerecords(Job& job, size_t first, Channelstate& st) {
  size_t at = 0;
  while (!st.Isbad && st.Pending.size() - at >= 5) {
    const char* head = st.Pending.data() + at;
    uint64_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint64_t{static_cast<unsigned char>(head[1 + i])} << (8 * i);
    // Tested before waiting for the body, so that a wrong length cannot make Pending grow without
    // bound.
    if (len > Mostbody) {
      st.Isbad = true;
      break;
    }
    // The record is incomplete: its bytes stay in Pending for a later call, once more have been
    // added.
    if (st.Pending.size() - at - 5 < len) break;
    Bodyreader r = {head + 5, static_cast<size_t>(len), false};
    at += 5 + static_cast<size_t>(len);
    const bool isopen = st.Isstarted && !st.Isdone;
    switch (head[0]) {
      case 'S':
        st.Cpunanos = Getnumber(r);
        r.Isbad = r.Isbad || st.Isstarted;
        st.Isstarted = true;
        break;
      case 'E': {
        std::string why = Getbytes(r);
        // Valid only once for a job and only before 'S', with nothing after the text.
        r.Isbad = r.Isbad || r.N != 0 || st.Isstarted || job.Isunusable;
        if (r.Isbad) break;
        job.Isunusable = true;
        job.Ruleerror = std::move(why);
        break;
      }
      case 'D':
        r.Isbad = !isopen;
        st.Isdone = true;
        break;
      case 'C': {
        const uint64_t index = Getnumber(r);
        // Cases must arrive without gaps or repeats: with first at 4, the indexes are 4, 5, 6 and
        // so on.
        const uint64_t expected = st.Isanycase ? st.Lastcase + 1 : first;
        if (!isopen || index != expected || index >= job.Results.size()) {
          r.Isbad = true;
          break;
        }
        // Taken only when the whole record reads.
        Caseresult c = Notrunresult();
        const uint64_t cpu = Getnumber(r);
        const uint64_t kind = Getnumber(r);
        c.Kind = static_cast<Outcomekind>(kind);
        c.Ispass = Getnumber(r) != 0;
        c.Steps = Getnumber(r);
        c.Loopfrom = Getnumber(r);
        c.Limit = Getnumber(r);
        c.Length = Getnumber(r);
        c.Isdiffed = Getnumber(r) != 0;
        c.Diffpos = Getnumber(r);
        c.Partfrom = Getnumber(r);
        c.Isexpected = Getnumber(r) != 0;
        c.Wordpart = Getbytes(r);
        c.Cyclerulecnt = Getnumber(r);
        const uint64_t placecnt = Getnumber(r);
        // Checked before the loop, so a wrong count cannot make it collect more places than a
        // child sends.
        if (placecnt > Mostcycleplaces || kind > uint64_t(Outcomekind::Loop)) r.Isbad = true;
        for (uint64_t k = 0; k < placecnt && !r.Isbad; ++k) {
          const uint64_t line = Getnumber(r);
          c.Cycleplaces.push_back({line, Getnumber(r)});
        }
        if (r.Isbad || r.N != 0) break;
        // With 'S' at 5000000 and this record at 8000000, the case took 3000000 ns. A reading that
        // did not advance gives 0 instead of wrapping round.
        c.Cpunanos = cpu > st.Cpunanos ? cpu - st.Cpunanos : 0;
        job.Results[index] = std::move(c);
        st.Cpunanos = cpu;
        st.Lastcase = index;
        st.Isanycase = true;
        break;
      }
      default: r.Isbad = true;
    }
    if (r.Isbad || r.N != 0) st.Isbad = true;
  }
  // Erased once after the loop, because head and the reader point into Pending while a record is
  // read.
  st.Pending.erase(0, at);
  return !st.Isbad;
}

}  // namespace cases
