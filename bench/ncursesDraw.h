#pragma once

#include "CapturedScreen.h"

#include <map>
#include <string>
#include <utility>

namespace colorsetup::bench {

// Drawing captured screens through ncurses as a program of the terminal's own
// would, shared by the replay into a file and the program the bench times.

// Says what failed on standard error and exits with `status`.
[[noreturn]] void fail(const std::string& what, int status = 1);

// ncurses' calls report failure by ERR; a replay that went on past one would
// measure something other than the frames.
int checked(int result, const std::string& call);

// The colour pairs as a program of the terminal's own would number them:
// pair 0 is ncurses' own white on black (or the terminal's own colours with
// default colours), which an entry of 64 pairs needs for the 64th
// combination; the others from 1, keyed by the colours the terminal is sent,
// so that a bright foreground shown as bold shares its dark one's pair.
class Pairs {
public:
  explicit Pairs(bool defaultColours);
  int pairFor(const testing::ScreenCell& cell);

private:
  std::pair<int, int> pairZero_;
  std::map<std::pair<int, int>, int> pairs_;
};

// Every cell of the screen, or where the screen shown before is given, only
// those that differ from it, as a program changes only what changed.
void drawScreen(const CapturedScreen& screen, Pairs& pairs, const CapturedScreen* before = nullptr);

// Hidden, normal, or very visible where the frame shows the console cursor
// type that the terminal's own very visible cursor (cvvis) sets, as on the
// Linux console, which has no other way to show the insert cursor.
int cursorVisibility(const CapturedScreen& screen);

// ncurses has no call for the cursor's shape, and its beep goes to the
// standard output rather than to the screen's: the terminal's own sequences
// follow the refresh, which has written out everything before them.
void shapeCursorAndRing(int output, const CapturedScreen& screen, testing::CursorShape& shown);

// One frame, drawn as drawScreen does and refreshed; the shape and the bell
// follow on `output`.
void showFrame(const CapturedScreen& screen, Pairs& pairs, int output, testing::CursorShape& shown,
               const CapturedScreen* before = nullptr);

} // namespace colorsetup::bench
