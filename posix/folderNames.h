#pragma once

#include "posix/diskFailure.h"

#include <string>
#include <vector>

namespace colorsetup {

// Every name in the working directory.
std::vector<std::string> folderNames(DiskAccess access);

} // namespace colorsetup
