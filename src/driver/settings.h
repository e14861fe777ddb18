// The run settings: six fields that steer a run, holding their defaults from
// process start. Only option evaluation writes them; every later phase reads.
#ifndef TAVRI_DRIVER_SETTINGS_H_
#define TAVRI_DRIVER_SETTINGS_H_

#include <cstddef>
#include <cstdint>

namespace driver {

// A byte string that is not owned: the bytes live at least as long as the
// process (a literal or an element of the argument vector).
struct Bytestring {
  const char* Ptr;  // Len bytes; a NUL byte follows them
  size_t Len;
};

struct Settingsrecord {
  Bytestring Inputfilename;   // "" and "-" mean standard input
  Bytestring Outputfilename;  // "" and "-" mean standard output
  Bytestring Rulefilename;    // "" and "-" mean standard input
  uint32_t Chbufelmnum;       // bytes per file transfer, nodes per node block
  bool Issort;                // sort the rules by priority
  bool Ischeck;               // check the rules
};

extern Settingsrecord Settings;

// The first word of the command line as the process received it, "" when
// there is none. Set once by the entry point.
extern const char* Invocationname;

}  // namespace driver

#endif  // TAVRI_DRIVER_SETTINGS_H_
