#pragma once

#include "ports/Disk.h"

#include <string>
#include <string_view>

namespace colorsetup {

// Carries out the patch script `scriptName` on IBM0COLO.DRV, which it only
// reads, and puts the result in place of TD.DRV. Gives the line that tells
// what was written. A file that is missing, unreadable or refused (a driver
// the patch does not fit among them) raises FileRefused, and a failed write a
// Failure, each with the whole message;
// TD.DRV then stays as it was, unless the message says it was replaced.
std::string applyPatchFile(Disk& disk, std::string_view scriptName);

} // namespace colorsetup
