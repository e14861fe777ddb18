// The platform the programs are built for, in one place: whether memory can
// be reserved as address space and committed later, whether large pages can
// be asked for, the clock that measures a run's processor time, whether the
// C library knows the character sets of locales, and the name the about
// screen gives the platform.
#ifndef TAVRI_DRIVER_PLATFORM_H_
#define TAVRI_DRIVER_PLATFORM_H_

#include <time.h>

namespace driver {

#if defined(__EMSCRIPTEN__)

// WebAssembly: one linear memory of at most 4 GiB that only grows. A
// mapping is memory at once, there are no large pages, and the runtime
// keeps no processor time: the monotonic clock stands in for it. Its C
// library calls every locale but C and POSIX UTF-8, whatever its name says.
constexpr bool Reservesaddressspace = false;
constexpr bool Haslargepages = false;
constexpr clockid_t Cpuclock = CLOCK_MONOTONIC;
constexpr bool Knowslocalecharsets = false;
#define TAVRI_PLATFORM "emscripten on wasm32 isa"

#else

constexpr bool Reservesaddressspace = true;
constexpr bool Haslargepages = true;
constexpr clockid_t Cpuclock = CLOCK_PROCESS_CPUTIME_ID;
constexpr bool Knowslocalecharsets = true;
#if defined(__x86_64__)
#define TAVRI_PLATFORM "gnu/linux on x86_64 isa"
#elif defined(__i386__)
#define TAVRI_PLATFORM "gnu/linux on i386 isa"
#elif defined(__aarch64__)
#define TAVRI_PLATFORM "gnu/linux on aarch64 isa"
#else
#define TAVRI_PLATFORM "gnu/linux on an unknown isa"
#endif

#endif

}  // namespace driver

#endif  // TAVRI_DRIVER_PLATFORM_H_
