#pragma once

#include "harness/VirtualTerminal.h"

#include <array>
#include <iosfwd>
#include <vector>

namespace colorsetup::bench {

// What the terminal showed at one moment, cell for cell, with the cursor: the
// unit that the program and the replay through ncurses must both encode.
struct CapturedScreen {
  std::array<std::array<testing::ScreenCell, screenColumns>, screenRows> cells{};
  ScreenPosition cursor;
  bool cursorVisible = false;
  testing::CursorShape cursorShape = testing::CursorShape::block;
  long consoleCursorType = 0; // as the Linux console's "CSI ? type c" set it
  bool bellRang = false;      // rung on the way to this screen, as the replay must ring it too
  friend bool operator==(const CapturedScreen&, const CapturedScreen&) = default;
};

CapturedScreen captureScreen(const testing::VirtualTerminal& terminal);

// The first cell where two screens differ, or the empty text.
std::string firstDifference(const CapturedScreen& wanted, const CapturedScreen& shown);

// One screen per block of text, so that the replay program reads exactly what
// the session saw.
void writeScreens(std::ostream& out, const std::vector<CapturedScreen>& screens);
std::vector<CapturedScreen> readScreens(std::istream& in);

} // namespace colorsetup::bench
