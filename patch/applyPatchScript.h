#pragma once

#include "ports/ColorSettings.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace colorsetup {

// What a patch script writes, and the colours it leaves in it.
struct PatchedDriver {
  std::vector<std::uint8_t> bytes;
  // The bytes at the cell and border places as written, unchecked.
  ColorSettings colors;
};

// Carries out a patch script's debugger commands on `driver`, the contents of
// IBM0COLO.DRV, as the debugger would, and gives what its write puts in
// TD.DRV. The script may name only those two files, load only the first and
// write only the second. Raises FileRefused naming the first line it cannot
// carry out, before anything is written.
PatchedDriver applyPatchScript(std::string_view script, std::span<const std::uint8_t> driver);

} // namespace colorsetup
