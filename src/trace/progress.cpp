/*
 * Cuts a run's steps into parts so that the listener of the WebAssembly build hears at multiples
 * of its interval. Beginprogress sets the interval and the first due step; Makestepsinparts steps
 * up to that point, then Progressat reports and moves it on. With an interval of 0 the steps are
 * made in one go.
 */
#include "trace/progress.h"

#include "trace/runlength.h"
#include "word/interpreter.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace trace {

namespace {

constexpr uint64_t Never = ~uint64_t{0};
uint64_t Every = 0;  // steps between two reports, 0: nobody listens

}  // namespace

uint64_t Nextprogress = Never;

#ifdef __EMSCRIPTEN__

// The module's settings, given to its factory by the caller: onProgress
// (steps, length) and progressEvery.
EM_JS(double, Askprogressevery, (), {
  if (typeof Module['onProgress'] != 'function') return 0;
  var every = Math.floor(Number(Module['progressEvery']));
  return every >= 1 ? every : 65536;
});

EM_JS(void, Tellprogress, (double steps, double len), { Module['onProgress'](steps, len); });

void Beginprogress() {
  Every = static_cast<uint64_t>(Askprogressevery());
  Nextprogress = Every == 0 ? Never : Every;
}

void Reportprogress(uint64_t steps, uint64_t len) {
  Tellprogress(static_cast<double>(steps), static_cast<double>(len));
  // The next multiple strictly after steps: with Every 100, both 200 and 250 give 300.
  Nextprogress = (steps / Every + 1) * Every;
}

#else

void Beginprogress() {}

void Reportprogress(uint64_t, uint64_t) {}

#endif

uint64_t Makestepsinparts(uint64_t done, uint64_t n, bool& ended) {
  if (Every == 0) return word::Makesteps(n, ended);
  uint64_t made = 0;
  for (;;) {
    const uint64_t at = done + made;
    // A call that ends exactly on the due step returns without reporting. The next call then
    // starts with at == Nextprogress, so it makes one step and reports after that: due at 100,
    // told at 101.
    const uint64_t due = Nextprogress > at ? Nextprogress - at : 1;
    const uint64_t part = due < n - made ? due : n - made;
    made += word::Makesteps(part, ended);
    if (ended || made == n) return made;
    Progressat(done + made, Runlength());
  }
}

}  // namespace trace
