#pragma once

#include "CapturedScreen.h"

#include <cstddef>
#include <vector>

namespace colorsetup::bench {

// For each screen, the UTF-8 bytes of the glyphs that any program must write
// to show it: of the cells that look different from the screen before (the
// first from a blank terminal) and are not blank, since the terminal can erase
// blanks. The control strings are left out. A blank looks the same whatever
// its foreground and blink. Where the screen before, moved up a few rows as a
// terminal scrolls them, differs in fewer cells, those are counted.
std::vector<std::size_t> changedGlyphBytes(const std::vector<CapturedScreen>& screens);

} // namespace colorsetup::bench
