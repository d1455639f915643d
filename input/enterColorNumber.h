#pragma once

#include "input/LineInput.h"
#include "screen/TextScreen.h"

#include <cstdint>
#include <optional>

namespace colorsetup {

// What a colour number is for, which sets its bound.
enum class ColorNumberKind : std::uint8_t { cellAttribute, borderColor };

// Asks for a colour number right of the caller's question until the answer
// is empty or a number from 0 up to the bound: 127 for a cell attribute, 15
// for the border. Refusals are explained at the message place. Returns the
// number, or nothing for an empty answer, which keeps the value in force.
// Writes in the caller's colour.
std::optional<int> enterColorNumber(TextScreen& screen, LineInput& input, ColorNumberKind kind);

} // namespace colorsetup
