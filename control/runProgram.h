#pragma once

#include "ports/Disk.h"
#include "ports/DisplayPort.h"
#include "ports/Keyboard.h"
#include "ports/Speaker.h"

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
