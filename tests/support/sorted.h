#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace colorsetup::testing {

// Names in the order a folder's listing gives them.
inline std::vector<std::string> sorted(std::vector<std::string> names) {
  std::ranges::sort(names);
  return names;
}

} // namespace colorsetup::testing
