/*
 * Turns an errno value into a reason text, with the build choosing one of two definitions of
 * Reasontext. Under Emscripten a switch of fixed texts is asked first and strerror answers for the
 * codes it lacks; elsewhere strerror answers alone. Nothing is allocated, so callers free nothing.
 */
#include "driver/reasontext.h"

#include <cerrno>
#include <cstring>

namespace driver {

#if defined(__EMSCRIPTEN__)

namespace {

// Every code whose text differs between the two C libraries, with the
// native library's text; the other codes are worded alike.
const char* Nativetext(int syserr) {
  // The cases use the errno names because their numbers differ between platforms; two names with
  // one number cannot both be labels here.
  switch (syserr) {
    case EILSEQ: return "Invalid or incomplete multibyte or wide character";
    case EDOM: return "Numerical argument out of domain";
    case ERANGE: return "Numerical result out of range";
    case ENOTTY: return "Inappropriate ioctl for device";
    case EOVERFLOW: return "Value too large for defined data type";
    case ENOMEM: return "Cannot allocate memory";
    case EBUSY: return "Device or resource busy";
    case ESPIPE: return "Illegal seek";
    case EXDEV: return "Invalid cross-device link";
    case ETIMEDOUT: return "Connection timed out";
    case EHOSTUNREACH: return "No route to host";
    case EADDRINUSE: return "Address already in use";
    case EIO: return "Input/output error";
    case ELOOP: return "Too many levels of symbolic links";
    case ENAMETOOLONG: return "File name too long";
    case EMFILE: return "Too many open files";
    case ECHILD: return "No child processes";
    case EDEADLK: return "Resource deadlock avoided";
    case EOWNERDEAD: return "Owner died";
    case ETIME: return "Timer expired";
    case ENOTSOCK: return "Socket operation on non-socket";
    case EMSGSIZE: return "Message too long";
    case ENOTSUP: return "Operation not supported";
    case EADDRNOTAVAIL: return "Cannot assign requested address";
    case ENETUNREACH: return "Network is unreachable";
    case ENETRESET: return "Network dropped connection on reset";
    case ECONNABORTED: return "Software caused connection abort";
    case EISCONN: return "Transport endpoint is already connected";
    case ENOTCONN: return "Transport endpoint is not connected";
    case ESHUTDOWN: return "Cannot send after transport endpoint shutdown";
    case EINPROGRESS: return "Operation now in progress";
    case EDQUOT: return "Disk quota exceeded";
    // Null is no error: it tells Reasontext to ask strerror.
    default: return nullptr;
  }
}

}  // namespace

const char* Reasontext(int syserr) {
  const char* text = Nativetext(syserr);
  // ENAMETOOLONG gives the literal "File name too long"; EINVAL has no case, so strerror words it.
  // A literal lasts as long as the process, but a later strerror call may overwrite strerror's
  // text, so use or copy the result first.
  return text != nullptr ? text : std::strerror(syserr);
}

#else

const char* Reasontext(int syserr) { return std::strerror(syserr); }

#endif

}  // namespace driver
