#pragma once

#include "ports/ColorSettings.h"

#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <ios>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace colorsetup::testing {

// The bytes "newcolor.in" must hold on disk for these colours, built straight
// from the debugger script's line table and kept apart from the writer's code.
inline std::vector<std::uint8_t> expectedScript(const ColorSettings& settings) {
  const auto hex = [](int value) {
    std::ostringstream digits;
    digits << std::uppercase << std::hex << std::setw(2) << std::setfill('0') << value;
    return digits.str();
  };
  const std::string attributes = hex(settings.protectedCell) + " " + hex(settings.protectedCursor) + " " +
                                 hex(settings.unprotectedCell) + " " + hex(settings.unprotectedCursor);
  const std::vector<std::string> lines = {
      "NIBM0COLO.DRV",
      "L",
      "E17D",
      attributes,
      "A1269",
      "CALL 15AE",
      "",
      "A15AE",
      "CALL 122B",
      "MOV DX,03D9",
      "MOV AL," + hex(settings.border),
      "OUT DX,AL",
      "RET",
      "",
      "E1262",
      "1E",
      "E100",
      "B8",
      "RCX",
      "14B8",
      "NTD.DRV",
      "W",
      "Q",
  };

  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  text += '\x1A';
  constexpr std::size_t textLength = 165;
  if (text.size() != textLength) {
    throw std::logic_error("expectedScript: a colour value out of range gave a script of another length");
  }

  // The record buffer is never cleared, so the second record ends with what
  // the first left at the same places: bytes 37 to 127.
  text += text.substr(37, 128 - 37);
  return {text.begin(), text.end()};
}

// What an earlier run left: a whole script for other colours.
inline std::vector<std::uint8_t> oldScript() {
  return expectedScript({1, 2, 3, 4, 5});
}

} // namespace colorsetup::testing
