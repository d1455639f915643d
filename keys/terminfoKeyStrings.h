#pragma once

#include "keys/KeyStrings.h"

namespace colorsetup {

// The key strings of the terminfo description of `terminalName` (nullptr for
// $TERM) that start with Esc or a C1 control; none for a terminal without a
// description. A single byte is a key by itself whatever the description
// calls it: its control code on the PC.
KeyStrings terminfoKeyStrings(const char* terminalName);

} // namespace colorsetup
