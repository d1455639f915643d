#pragma once

#include "ports/Failure.h"

namespace colorsetup {

enum class DiskAccess { reading, creating, writing };

// The failure the operator sees for an error number the system reported.
// Only a file that is missing when it is opened for reading is "not found";
// a file system with no room for one more file refuses to create it.
Failure diskFailure(int error, DiskAccess access);

} // namespace colorsetup
