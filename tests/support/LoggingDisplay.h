#pragma once

#include "support/MemoryDisplay.h"

#include <cstddef>
#include <vector>

namespace colorsetup::testing {

// A memory display that also keeps, in order, every cell write and every
// border register handed to it: what shows a repaint in unchanged colours, or
// a text that is covered again before the operator is asked anything.
class LoggingDisplay : public MemoryDisplay {
public:
  struct Write {
    ScreenPosition position;
    Cell cell;
  };

  void showCell(ScreenPosition position, Cell cell) override {
    MemoryDisplay::showCell(position, cell);
    writes.push_back({position, cell});
  }
  void showBorder(int borderRegister) override {
    MemoryDisplay::showBorder(borderRegister);
    borderRegisters.push_back(borderRegister);
  }

  // The writes made after `earlier` was taken as a copy of this display.
  [[nodiscard]] std::vector<Write> writesSince(const LoggingDisplay& earlier) const {
    return {writes.begin() + static_cast<std::ptrdiff_t>(earlier.writes.size()), writes.end()};
  }

  std::vector<Write> writes;
  std::vector<int> borderRegisters;
};

} // namespace colorsetup::testing
