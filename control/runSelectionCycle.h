#pragma once

#include "input/LineInput.h"
#include "ports/ColorSettings.h"
#include "screen/TextScreen.h"

#include <cstdint>

namespace colorsetup {

// What the worksheet preview shows before the first answer: its fixed
// start-up colours, or the colours `settings` starts with.
enum class StartingPreview : std::uint8_t { fixedColors, settings };

// Lets the operator choose the colours on the worksheet preview until they
// confirm; returns with the confirmed values in `settings`.
void runSelectionCycle(TextScreen& screen, LineInput& input, ColorSettings& settings,
                       StartingPreview start = StartingPreview::fixedColors);

} // namespace colorsetup
