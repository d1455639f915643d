#pragma once

#include "ports/Keyboard.h"

#include <termkey.h>

namespace colorsetup {

// The key of the PC keyboard that a key decoded by libtermkey stands for.
// Keys without a counterpart there, and characters the PC character set
// lacks, are KeyName::other, which the line input refuses.
Key mapTermKey(const TermKeyKey& key);

} // namespace colorsetup
