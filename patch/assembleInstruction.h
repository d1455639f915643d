#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace colorsetup {

// The machine code at `address` of one of the instructions a patch script
// assembles: CALL hhhh (near, relative), MOV DX,hhhh, MOV AL,hh, OUT DX,AL and
// RET, in any letter case. Nothing for any other line.
std::optional<std::vector<std::uint8_t>> assembleInstruction(std::string_view line, std::uint16_t address);

} // namespace colorsetup
