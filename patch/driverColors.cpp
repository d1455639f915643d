/*
 * The values are positional: file offsets 7D to 80, then 14B5, must follow the field order of
 * `ColorSettings`.
 */
#include "patch/driverColors.h"

#include "patch/driverLayout.h"

namespace colorsetup {

ColorSettings driverColors(std::span<const std::uint8_t> driver) {
  using driverLayout::cellColors;
  const auto at = [driver](std::size_t offset) -> int { return driver[offset]; };
  return {at(cellColors), at(cellColors + 1), at(cellColors + 2), at(cellColors + 3), at(driverLayout::borderColor)};
}

} // namespace colorsetup
