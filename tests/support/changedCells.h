#pragma once

#include "support/MemoryDisplay.h"

#include <vector>

namespace colorsetup::testing {

// The positions whose cells differ between two screens, row by row.
inline std::vector<ScreenPosition> changedCells(const MemoryDisplay::Grid& before, const MemoryDisplay::Grid& after) {
  std::vector<ScreenPosition> changed;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const auto r = static_cast<std::size_t>(row - 1);
      const auto c = static_cast<std::size_t>(column - 1);
      if (before.at(r).at(c) != after.at(r).at(c)) {
        changed.push_back({row, column});
      }
    }
  }
  return changed;
}

} // namespace colorsetup::testing
