/*
 * Draws captured screens through ncurses and sends the cursor shape and the bell past it, straight
 * to the file descriptor. For one frame, showFrame has the cells drawn, sets the cursor's
 * visibility and place, refreshes, and only then sends those sequences. Colours go through
 * terminalColor into pairs, which read COLORS and COLOR_PAIRS, so start_color must have run first.
 * The caller keeps one Pairs and one shown shape across its frames, because pair numbers and the
 * terminal's cursor shape outlast a refresh. A failed ncurses call ends the process through
 * checked and fail.
 */
#include "ncursesDraw.h"

#include "replayThroughNcurses.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <string_view>
#include <unistd.h>

namespace colorsetup::bench {

namespace {

using testing::CursorShape;
using testing::ScreenCell;

// Swaps the red and blue bits between the captured order and ncurses' own: 1, blue in the palette
// below, becomes 4, and 4, red, becomes 1.
constexpr std::array<int, 8> ansiOrder{0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<int, 16> palette{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The entries of the 256-colour cube and grey ramp that the program uses.
constexpr std::array<int, 16> paletteEntries{16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// The colour as the program sends it on this terminal description: an RGB
// value where colours are direct, the same entry of the 256-colour palette,
// or an index of the sixteen.
int terminalColor(int pcColor) {
  // A negative colour is the terminal's own, which ncurses writes as -1 and accepts in a pair
  // after use_default_colors.
  if (pcColor < 0) {
    return -1;
  }
  const auto index = static_cast<std::size_t>(pcColor);
  // Colour 9, bright blue, becomes 0x5555FF where colours are direct, entry 63 of 256, 4 + 8 = 12
  // of sixteen, and plain 4 of eight.
  if (COLORS > 256) {
    return palette.at(index);
  }
  if (COLORS == 256) {
    return paletteEntries.at(index);
  }
  // With eight colours the bright ones are the bold ones, which the cell says.
  return ansiOrder.at(index % 8) + (COLORS >= 16 ? (pcColor & 8) : 0);
}

// tigetstr answers -1 for a name that is no string capability and null for one the entry lacks;
// both become null, so callers need one test.
const char* capability(const char* name) {
  const char* value = tigetstr(name);
  return value != reinterpret_cast<const char*>(-1) ? value : nullptr; // NOLINT(performance-no-int-to-ptr)
}

// A short write counts as a failure too, since half a sequence would garble what follows.
void send(int output, std::string_view sequence) {
  if (write(output, sequence.data(), sequence.size()) != static_cast<ssize_t>(sequence.size())) {
    fail("cannot write the output");
  }
}

} // namespace

void fail(const std::string& what, int status) {
  // Not through iostreams: the program the bench times would carry their
  // start-up for this one line.
  const std::string line = std::string(program_invocation_short_name) + ": " + what + "\n";
  static_cast<void>(std::fputs(line.c_str(), stderr));
  std::exit(status); // NOLINT(concurrency-mt-unsafe): single-threaded
}

int checked(int result, const std::string& call) {
  if (result == ERR) {
    fail(call + " failed");
  }
  return result;
}

Pairs::Pairs(bool defaultColours)
    : pairZero_(defaultColours ? std::pair{-1, -1} : std::pair{COLOR_WHITE, COLOR_BLACK}) {}

int Pairs::pairFor(const ScreenCell& cell) {
  const auto wanted = std::pair{terminalColor(cell.foreground), terminalColor(cell.background)};
  // White on black matches pair 0 only where colours are the small indices: with 256 colours it is
  // 248 on 16, which takes a pair of its own.
  if (wanted == pairZero_) {
    return 0;
  }
  if (const auto known = pairs_.find(wanted); known != pairs_.end()) {
    return known->second;
  }
  const int pair = static_cast<int>(pairs_.size()) + 1;
  // Pair 0 is not in the map, so numbering starts at 1. With 64 pairs the numbers 1 to 63 fit, and
  // the next new combination exits with the status that replayThroughNcurses turns into an empty
  // result.
  if (pair >= COLOR_PAIRS) {
    fail("more colour pairs than the entry's " + std::to_string(COLOR_PAIRS), tooFewPairs);
  }
  checked(init_extended_pair(pair, wanted.first, wanted.second),
          "init_extended_pair(" + std::to_string(pair) + ", " + std::to_string(wanted.first) + ", " +
              std::to_string(wanted.second) + ") of " + std::to_string(COLOR_PAIRS) + " pairs, " +
              std::to_string(COLORS) + " colours,");
  pairs_.emplace(wanted, pair);
  return pair;
}

void drawScreen(const CapturedScreen& screen, Pairs& pairs, const CapturedScreen* before) {
  for (int row = 0; row < static_cast<int>(screen.cells.size()); ++row) {
    for (int column = 0; column < static_cast<int>(screen.cells[0].size()); ++column) {
      const auto at = [&](const CapturedScreen& from) -> const ScreenCell& {
        return from.cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
      };
      const ScreenCell& cell = at(screen);
      // Both screens must have the same size, as one row and column index both and at() throws
      // outside them.
      if (before != nullptr && at(*before) == cell) {
        continue;
      }
      const std::array<wchar_t, 2> text{static_cast<wchar_t>(cell.glyph), L'\0'};
      int pair = pairs.pairFor(cell);
      cchar_t character{};
      const attr_t look =
          (cell.blink ? A_BLINK : A_NORMAL) | (cell.bold ? A_BOLD : A_NORMAL) | (cell.reverse ? A_REVERSE : A_NORMAL);
      // The pair goes in through the last argument, which ncurses reads as an int, so that numbers
      // beyond the short parameter's range work; the 0 before it is then ignored.
      checked(setcchar(&character, text.data(), look, 0, &pair), "setcchar");
      // Adding the bottom right cell cannot move the cursor past it, which
      // ncurses reports as ERR; inserting it there leaves the cursor alone.
      const bool lastCell = row == LINES - 1 && column == COLS - 1;
      checked(lastCell ? mvwins_wch(stdscr, row, column, &character) : mvwadd_wch(stdscr, row, column, &character),
              "mvwadd_wch");
    }
  }
}

int cursorVisibility(const CapturedScreen& screen) {
  if (!screen.cursorVisible) {
    return 0;
  }
  const char* veryVisible = capability("cvvis");
  // The closing "c" keeps one type from matching the start of another: type 1 looks for "?1c",
  // which "?16c" does not contain.
  const std::string setsType = "\x1b[?" + std::to_string(screen.consoleCursorType) + "c";
  return veryVisible != nullptr && std::string_view(veryVisible).find(setsType) != std::string_view::npos ? 2 : 1;
}

void shapeCursorAndRing(int output, const CapturedScreen& screen, CursorShape& shown) {
  // A shape that changes while the cursor is hidden waits: `shown` keeps the old one, so the next
  // visible frame still sees the difference and sends it.
  if (screen.cursorVisible && screen.cursorShape != shown) {
    if (const char* setShape = capability("Ss")) {
      const char* sequence = tiparm(setShape, screen.cursorShape == CursorShape::underline ? 3 : 1);
      if (sequence == nullptr) {
        fail("tiparm failed on Ss");
      }
      send(output, sequence);
    }
    // Recorded even where the entry has no Ss, as there is nothing to send on a later frame
    // either.
    shown = screen.cursorShape;
  }
  if (const char* ring = capability("bel"); screen.bellRang && ring != nullptr) {
    send(output, ring);
  }
}

void showFrame(const CapturedScreen& screen, Pairs& pairs, int output, CursorShape& shown,
               const CapturedScreen* before) {
  drawScreen(screen, pairs, before);
  checked(curs_set(cursorVisibility(screen)), "curs_set");
  // Captured positions count from 1 and ncurses' from 0. The move comes after the drawing, which
  // leaves the cursor behind the last cell added.
  checked(wmove(stdscr, screen.cursor.row - 1, screen.cursor.column - 1), "wmove");
  checked(wrefresh(stdscr), "wrefresh");
  shapeCursorAndRing(output, screen, shown);
}

} // namespace colorsetup::bench
