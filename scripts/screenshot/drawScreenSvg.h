#pragma once

#include "VirtualTerminal.h"

#include <string>

namespace colorsetup::testing {

// The size of one character cell in the picture, in SVG user units.
inline constexpr int svgCellWidth = 8;
inline constexpr int svgCellHeight = 16;

// The terminal's screen as an SVG picture in the display's sixteen colours:
// a rectangle per run of equal background (merged down the rows where runs
// repeat), a monospace text per run of equal foreground, and the cursor when
// it is shown. Blinking cells are drawn steadily. A cell in a colour outside
// the sixteen throws, since the picture could not show it faithfully.
std::string drawScreenSvg(const VirtualTerminal& terminal);

} // namespace colorsetup::testing
