/*
 * Holds the step search's changeable settings, constant-initialised and so set before any dynamic
 * initialiser runs.
 */
#include "word/searchsettings.h"

namespace word {

Stepsearchsettings Stepsearch = Stepsearchdefaults;

}  // namespace word
