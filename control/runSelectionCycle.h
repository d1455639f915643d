#pragma once

#include "input/LineInput.h"
#include "ports/ColorSettings.h"
#include "screen/TextScreen.h"

namespace colorsetup {

// Lets the operator choose the colours on the worksheet preview until they
// confirm; returns with the confirmed values in `settings`.
void runSelectionCycle(TextScreen& screen, LineInput& input, ColorSettings& settings);

} // namespace colorsetup
