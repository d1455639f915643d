#pragma once

#include <cstddef>
#include <cstdint>

namespace colorsetup::driverLayout {

// The debugger loads a file at this offset of its work segment, so a script's
// address is the file offset plus this.
inline constexpr std::size_t loadAddress = 0x100;

// The four cell attributes of a patched driver, as file offsets, in the order
// of the colour settings.
inline constexpr std::size_t cellColors = 0x7D;
inline constexpr std::size_t cellColorCount = 4;

// The border routine's MOV AL and its operand, the border colour.
inline constexpr std::size_t borderMove = 0x14B4;
inline constexpr std::size_t borderColor = 0x14B5;
inline constexpr std::uint8_t movAlOpcode = 0xB0;

} // namespace colorsetup::driverLayout
