#pragma once

#include "posix/diskFailure.h"

#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

// The entries of the working directory whose names equal `name` without
// regard to case: the exact spelling first, the others sorted.
std::vector<std::string> spellingsOf(std::string_view name, DiskAccess access);

} // namespace colorsetup
