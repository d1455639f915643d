// Draws a file of captured screens through ncurses, one refresh per screen,
// into an output file, and prints after each screen how many bytes ncurses
// has written so far. The terminal's size comes from LINES and COLUMNS. Given
// "default-colours", ncurses starts with `use_default_colors`, as a program
// does that leaves the terminal's own colours alone; otherwise it starts in
// its own white on black. Exits with `tooFewPairs` where the entry's colour
// pairs cannot hold the screens' combinations.
#include "CapturedScreen.h"
#include "replayThroughNcurses.h"

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using colorsetup::bench::CapturedScreen;
using colorsetup::bench::tooFewPairs;
using colorsetup::testing::CursorShape;
using colorsetup::testing::ScreenCell;

constexpr std::array<int, 8> ansiOrder{0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<int, 16> palette{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The entries of the 256-colour cube and grey ramp that the program uses.
constexpr std::array<int, 16> paletteEntries{16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// The colour as the program sends it on this terminal description: an RGB
// value where colours are direct, the same entry of the 256-colour palette,
// or an index of the sixteen.
int terminalColor(int pcColor) {
  if (pcColor < 0) {
    return -1;
  }
  const auto index = static_cast<std::size_t>(pcColor);
  if (COLORS > 256) {
    return palette.at(index);
  }
  if (COLORS == 256) {
    return paletteEntries.at(index);
  }
  // With eight colours the bright ones are the bold ones, which the cell says.
  return ansiOrder.at(index % 8) + (COLORS >= 16 ? (pcColor & 8) : 0);
}

[[noreturn]] void fail(const std::string& what, int status = 1) {
  std::cerr << "bench_replay: " << what << "\n";
  std::exit(status); // NOLINT(concurrency-mt-unsafe): the replay is single-threaded
}

// ncurses' calls report failure by ERR; a replay that went on past one would
// measure something other than the frames.
int checked(int result, const std::string& call) {
  if (result == ERR) {
    fail(call + " failed");
  }
  return result;
}

// The colour pairs as a program of the terminal's own would number them:
// pair 0 is ncurses' own white on black (or the terminal's own colours with
// default colours), which an entry of 64 pairs needs for the 64th
// combination; the others from 1, keyed by the colours the terminal is sent,
// so that a bright foreground shown as bold shares its dark one's pair.
class Pairs {
public:
  explicit Pairs(bool defaultColours)
      : pairZero_(defaultColours ? std::pair{-1, -1} : std::pair{COLOR_WHITE, COLOR_BLACK}) {}

  int pairFor(const ScreenCell& cell) {
    const auto wanted = std::pair{terminalColor(cell.foreground), terminalColor(cell.background)};
    if (wanted == pairZero_) {
      return 0;
    }
    if (const auto known = pairs_.find(wanted); known != pairs_.end()) {
      return known->second;
    }
    const int pair = static_cast<int>(pairs_.size()) + 1;
    if (pair >= COLOR_PAIRS) {
      fail("more colour pairs than the entry's " + std::to_string(COLOR_PAIRS), tooFewPairs);
    }
    checked(init_extended_pair(pair, wanted.first, wanted.second), "init_extended_pair");
    pairs_.emplace(wanted, pair);
    return pair;
  }

private:
  std::pair<int, int> pairZero_;
  std::map<std::pair<int, int>, int> pairs_;
};

void drawScreen(const CapturedScreen& screen, Pairs& pairs) {
  for (int row = 0; row < static_cast<int>(screen.cells.size()); ++row) {
    for (int column = 0; column < static_cast<int>(screen.cells[0].size()); ++column) {
      const ScreenCell& cell = screen.cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
      const std::array<wchar_t, 2> text{static_cast<wchar_t>(cell.glyph), L'\0'};
      int pair = pairs.pairFor(cell);
      cchar_t character{};
      const attr_t look =
          (cell.blink ? A_BLINK : A_NORMAL) | (cell.bold ? A_BOLD : A_NORMAL) | (cell.reverse ? A_REVERSE : A_NORMAL);
      checked(setcchar(&character, text.data(), look, 0, &pair), "setcchar");
      // Adding the bottom right cell cannot move the cursor past it, which
      // ncurses reports as ERR; inserting it there leaves the cursor alone.
      const bool lastCell = row == LINES - 1 && column == COLS - 1;
      checked(lastCell ? mvwins_wch(stdscr, row, column, &character) : mvwadd_wch(stdscr, row, column, &character),
              "mvwadd_wch");
    }
  }
}

const char* capability(const char* name) {
  const char* value = tigetstr(name);
  return value != reinterpret_cast<const char*>(-1) ? value : nullptr; // NOLINT(performance-no-int-to-ptr)
}

// Hidden, normal, or very visible where the frame shows the console cursor
// type that the terminal's own very visible cursor (cvvis) sets, as on the
// Linux console, which has no other way to show the insert cursor.
int cursorVisibility(const CapturedScreen& screen) {
  if (!screen.cursorVisible) {
    return 0;
  }
  const char* veryVisible = capability("cvvis");
  const std::string setsType = "\x1b[?" + std::to_string(screen.consoleCursorType) + "c";
  return veryVisible != nullptr && std::string_view(veryVisible).find(setsType) != std::string_view::npos ? 2 : 1;
}

void send(int output, std::string_view sequence) {
  if (write(output, sequence.data(), sequence.size()) != static_cast<ssize_t>(sequence.size())) {
    fail("cannot write the output");
  }
}

// ncurses has no call for the cursor's shape, and its beep goes to the
// standard output rather than to the screen's: the terminal's own sequences
// follow the refresh, which has written out everything before them.
void shapeCursorAndRing(int output, const CapturedScreen& screen, CursorShape& shown) {
  if (screen.cursorVisible && screen.cursorShape != shown) {
    if (const char* setShape = capability("Ss")) {
      const char* sequence = tiparm(setShape, screen.cursorShape == CursorShape::underline ? 3 : 1);
      if (sequence == nullptr) {
        fail("tiparm failed on Ss");
      }
      send(output, sequence);
    }
    shown = screen.cursorShape;
  }
  if (const char* ring = capability("bel"); screen.bellRang && ring != nullptr) {
    send(output, ring);
  }
}

} // namespace

int main(int argc, char** argv) {
  const bool defaultColours = argc == 5 && std::string_view(argv[4]) == "default-colours";
  if (argc != 4 && !defaultColours) {
    std::cerr << "usage: bench_replay SCREENS TERM OUTPUT [default-colours]\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  const std::vector<CapturedScreen> screens = colorsetup::bench::readScreens(in);
  static_cast<void>(std::setlocale(LC_ALL, "C.UTF-8"));
  FILE* output = std::fopen(argv[3], "w");
  FILE* input = std::fopen("/dev/null", "r");
  SCREEN* terminal = output != nullptr && input != nullptr ? newterm(argv[2], output, input) : nullptr;
  if (terminal == nullptr) {
    std::cerr << "bench_replay: cannot start ncurses on " << argv[2] << "\n";
    return 1;
  }
  checked(start_color(), "start_color");
  if (defaultColours) {
    checked(use_default_colors(), "use_default_colors");
  }
  checked(typeahead(-1), "typeahead");
  Pairs pairs(defaultColours);
  CursorShape shown = CursorShape::block;
  for (const CapturedScreen& screen : screens) {
    drawScreen(screen, pairs);
    checked(curs_set(cursorVisibility(screen)), "curs_set");
    checked(wmove(stdscr, screen.cursor.row - 1, screen.cursor.column - 1), "wmove");
    checked(wrefresh(stdscr), "wrefresh");
    shapeCursorAndRing(fileno(output), screen, shown);
    const off_t written = lseek(fileno(output), 0, SEEK_CUR);
    if (written < 0) {
      fail("cannot tell the output's length");
    }
    std::cout << written << '\n';
  }
  return 0;
}
