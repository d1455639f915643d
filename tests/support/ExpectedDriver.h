#pragma once

#include "ports/ColorSettings.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace colorsetup::testing {

// A stand-in for IBM0COLO.DRV of the real driver's length: no byte value at
// a place the patch touches gives that byte by chance.
inline std::vector<std::uint8_t> syntheticDriver(std::size_t length = 0x14AE) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t offset = 0; offset < length; ++offset) {
    bytes[offset] = static_cast<std::uint8_t>((offset * 7 + offset / 256 + 0x55) % 256);
  }
  return bytes;
}

// TD.DRV as the debugger makes it from `driver` with this program's script,
// built from the bytes the script's lines stand for, at file offsets (the
// script's addresses less 100 hex), and kept apart from the interpreter.
inline std::vector<std::uint8_t> expectedPatchedDriver(std::vector<std::uint8_t> driver,
                                                       const ColorSettings& settings) {
  constexpr std::size_t writtenLength = 0x14B8;
  driver.resize(writtenLength); // memory the load did not fill is zero
  const auto put = [&](std::size_t offset, std::initializer_list<int> bytes) {
    for (const int byte : bytes) {
      driver[offset++] = static_cast<std::uint8_t>(byte);
    }
  };
  put(0x7D, {settings.protectedCell, settings.protectedCursor, settings.unprotectedCell, settings.unprotectedCursor});
  put(0x1169, {0xE8, 0x42, 0x03});
  put(0x14AE, {0xE8, 0x7A, 0xFC, 0xBA, 0xD9, 0x03, 0xB0, settings.border, 0xEE, 0xC3});
  put(0x1162, {0x1E});
  put(0x0, {0xB8});
  return driver;
}

} // namespace colorsetup::testing
