#pragma once

#include "ports/DisplayPort.h"
#include "terminal/Terminal.h"

#include <string>
#include <vector>

namespace colorsetup {

// The grid's last row only ever holds blanks, so a terminal of one row
// fewer shows all there is.
inline constexpr int fewestRows = screenRows - 1;

// What a terminal too small for the screen shows instead: what it needs, and
// how to leave, wrapped at the blanks to its width and cut to its height.
std::vector<std::string> sizeNotice(TerminalSize size);

} // namespace colorsetup
