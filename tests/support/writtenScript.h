#pragma once

#include "patch/writePatchScript.h"
#include "ports/ColorSettings.h"
#include "support/MemoryDisk.h"

#include <string>

namespace colorsetup::testing {

// "newcolor.in" as this program writes it for these colours.
inline std::string writtenScript(const ColorSettings& settings) {
  MemoryDisk disk;
  writePatchScript(disk, settings);
  const auto bytes = *disk.file("newcolor.in");
  return {bytes.begin(), bytes.end()};
}

} // namespace colorsetup::testing
