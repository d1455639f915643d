#pragma once

namespace colorsetup {

// The five values the operator chooses: four attribute numbers (0 to 127)
// and the border colour (0 to 15). Every run starts from these defaults.
struct ColorSettings {
  int protectedCell = 7;
  int protectedCursor = 48;
  int unprotectedCell = 2;
  int unprotectedCursor = 40;
  int border = 0;
  friend bool operator==(const ColorSettings&, const ColorSettings&) = default;
};

} // namespace colorsetup
