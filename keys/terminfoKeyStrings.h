#pragma once

#include "keys/KeyStrings.h"
#include "terminal/TerminalCapabilities.h"

#include <vector>

namespace colorsetup {

// The key strings of a terminal's description that start with Esc or a C1
// control. A single byte is a key by itself whatever the description calls
// it: its control code on the PC.
KeyStrings terminfoKeyStrings(std::vector<KeyCapability> keys);

} // namespace colorsetup
