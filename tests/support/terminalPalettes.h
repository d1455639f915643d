#pragma once

#include <array>
#include <cstdint>

namespace colorsetup::testing {

// Terminals' own sixteen colours as RGB, in the ANSI order the palette
// answers come in, written out once for the tests.

// xterm's: its yellow is where the PC's brown goes.
inline constexpr std::array<std::uint32_t, 16> xtermColors{0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                                           0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                           0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
// A CGA theme: the PC's own colours.
inline constexpr std::array<std::uint32_t, 16> cgaColors{0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                                         0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                                         0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

} // namespace colorsetup::testing
