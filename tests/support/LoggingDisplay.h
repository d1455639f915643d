#pragma once

#include "support/MemoryDisplay.h"

#include <vector>

namespace colorsetup::testing {

// A memory display that also keeps, in order, a picture of every present:
// what the operator was shown while the program was busy, not only at the
// waits for a key.
class LoggingDisplay : public MemoryDisplay {
public:
  void present(const ScreenView& screen) override {
    MemoryDisplay::present(screen);
    frames.emplace_back(screen);
  }

  std::vector<ScreenPicture> frames;
};

} // namespace colorsetup::testing
