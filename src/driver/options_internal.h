// Pieces of option evaluation that tests call directly.
#ifndef TAVRI_DRIVER_OPTIONS_INTERNAL_H_
#define TAVRI_DRIVER_OPTIONS_INTERNAL_H_

namespace driver {

// The fixed texts of the two screens.
extern const char Helpscreen[];
const char* Aboutscreen();

}  // namespace driver

#endif  // TAVRI_DRIVER_OPTIONS_INTERNAL_H_
