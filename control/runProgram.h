#pragma once

#include "platform/Disk.h"
#include "platform/Keyboard.h"
#include "platform/Speaker.h"
#include "screen/DisplayPort.h"

namespace colorsetup {

// What the program needs of the machine it runs on.
struct Platform {
  DisplayPort& display;
  Keyboard& keyboard;
  Speaker& speaker;
  Disk& disk;
};

// One whole run, from the prepared screen to the ending, whichever way it ends.
void runProgram(const Platform& platform);

} // namespace colorsetup
