#pragma once

#include "ports/ColorSettings.h"

#include <cstdint>
#include <span>

namespace colorsetup {

// The colours at the cell and border places of a driver's bytes, as they
// stand, unchecked. `driver` reaches past the border colour.
ColorSettings driverColors(std::span<const std::uint8_t> driver);

} // namespace colorsetup
