#pragma once

#include "ports/ColorSettings.h"
#include "ports/Disk.h"
#include "ports/DisplayPort.h"
#include "ports/Keyboard.h"
#include "ports/Speaker.h"

#include <optional>

namespace colorsetup {

// What the program needs of the machine it runs on.
struct Platform {
  DisplayPort& display;
  Keyboard& keyboard;
  Speaker& speaker;
  Disk& disk;
};

// One whole run, from the prepared screen to the ending, whichever way it
// ends. It starts from the default colours and the fixed start-up preview, or
// from `startingColors` in both. Gives the colours newcolor.in was written
// with at a normal finish, and nothing for a quit, a break or a failure.
std::optional<ColorSettings> runProgram(const Platform& platform,
                                        const std::optional<ColorSettings>& startingColors = std::nullopt);

} // namespace colorsetup
