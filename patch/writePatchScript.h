#pragma once

#include "ports/ColorSettings.h"
#include "ports/Disk.h"

namespace colorsetup {

// Writes "newcolor.in", the debugger script that patches a copy of the driver
// with the chosen colours. Raises a Failure located at the step that failed;
// an existing script is then left as it was.
void writePatchScript(Disk& disk, const ColorSettings& settings);

} // namespace colorsetup
