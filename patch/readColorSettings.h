#pragma once

#include "ports/ColorSettings.h"

#include <cstdint>
#include <span>

namespace colorsetup {

// The colours kept in `file`: either a patch script this program wrote (its
// attribute line and its MOV AL line) or a driver such a script patched (the
// cell attributes and the operand of the border routine's MOV AL). Raises
// FileRefused for a file that is neither, or holds a colour out of range.
ColorSettings readColorSettings(std::span<const std::uint8_t> file);

// The colours at the cell and border places of a driver's bytes, as they
// stand, unchecked. `driver` reaches past the border colour.
ColorSettings driverColors(std::span<const std::uint8_t> driver);

} // namespace colorsetup
