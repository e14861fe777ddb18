#include "driver/settings.h"

#include "driver/driver_testing.h"

namespace driver {

namespace {
constexpr Settingsrecord Defaultsettings = {{"input", 5}, {"output", 6}, {"rules", 5},
                                            32768,        true,          true};
}  // namespace

// Constant-initialised, so the defaults hold before any code runs.
Settingsrecord Settings = Defaultsettings;
const char* Invocationname = "";

void Resetsettings() {
  Settings = Defaultsettings;
  Invocationname = "";
}

}  // namespace driver
