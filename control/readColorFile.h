#pragma once

#include "ports/ColorSettings.h"
#include "ports/Disk.h"

#include <string_view>

namespace colorsetup {

// The colours kept in the patch script or patched driver `name`. A file that
// is missing, unreadable, neither of the two or holds a colour out of range
// raises FileRefused with the whole message.
ColorSettings readColorFile(Disk& disk, std::string_view name);

} // namespace colorsetup
