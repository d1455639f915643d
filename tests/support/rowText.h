#pragma once

#include "ports/DisplayPort.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup::testing {

// A whole screen row holding the text from column 1 and blanks after it.
inline std::string fullRow(std::string_view text) {
  std::string row(text);
  row.resize(screenColumns, ' ');
  return row;
}

// A file's bytes as text, for messages that show what it holds.
inline std::string asText(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

} // namespace colorsetup::testing
