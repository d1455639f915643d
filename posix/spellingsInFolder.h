#pragma once

#include "posix/diskFailure.h"

#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

// The spellings of a name that stand in the working directory, the exact one
// first. A directory that can be entered but not listed is asked only for the
// plain spellings of the name, which `listed` then tells.
struct Spellings {
  std::vector<std::string> names;
  bool listed = true;
};

Spellings spellingsInFolder(std::string_view name, DiskAccess access);

} // namespace colorsetup
