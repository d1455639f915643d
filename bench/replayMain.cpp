// Draws a file of captured screens through ncurses, one refresh per screen,
// into an output file, and prints after each screen how many bytes ncurses
// has written so far. The terminal's size comes from LINES and COLUMNS. Given
// "default-colours", ncurses starts with `use_default_colors`, as a program
// does that leaves the terminal's own colours alone; otherwise it starts in
// its own white on black. Exits with `tooFewPairs` where the entry's colour
// pairs cannot hold the screens' combinations.
#include "CapturedScreen.h"
#include "ncursesDraw.h"

#include <clocale>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <ncursesw/curses.h>
#include <string_view>
#include <unistd.h>

using namespace colorsetup::bench;

int main(int argc, char** argv) {
  const bool defaultColours = argc == 5 && std::string_view(argv[4]) == "default-colours";
  if (argc != 4 && !defaultColours) {
    std::cerr << "usage: bench_replay SCREENS TERM OUTPUT [default-colours]\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  const std::vector<CapturedScreen> screens = readScreens(in);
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
  colorsetup::testing::CursorShape shown = colorsetup::testing::CursorShape::block;
  for (const CapturedScreen& screen : screens) {
    showFrame(screen, pairs, fileno(output), shown);
    const off_t written = lseek(fileno(output), 0, SEEK_CUR);
    if (written < 0) {
      fail("cannot tell the output's length");
    }
    std::cout << written << '\n';
  }
  return 0;
}
