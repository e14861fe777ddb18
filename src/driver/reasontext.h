// The system's reason for an error code, as a report shows it: the C
// library's text in the current locale. The WebAssembly build's C library
// words some reasons otherwise than the native one ("Filename too long"
// for "File name too long"); there the native library's English texts
// stand in for those, so that a report reads the same in both builds.
#ifndef TAVRI_DRIVER_REASONTEXT_H_
#define TAVRI_DRIVER_REASONTEXT_H_

namespace driver {

// The text for syserr (an errno value); never null.
const char* Reasontext(int syserr);

}  // namespace driver

#endif  // TAVRI_DRIVER_REASONTEXT_H_
