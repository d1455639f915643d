#pragma once

#include "input/LineInput.h"
#include "ports/Disk.h"

namespace colorsetup {

// Returns once "debug.com" and "ibm0colo.drv" can both be opened, asking the
// operator to provide them until they can; may end the run when asked to quit.
void checkPrerequisites(Disk& disk, LineInput& input);

} // namespace colorsetup
