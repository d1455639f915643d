// A small ncurses program that shows the screens of a session as the
// program showed them, one step per key: the timings, memory and
// instructions of the same screens drawn by ncurses. Run on the terminal as
// `bench_ncurses FRAMES STEPS`, where FRAMES holds the captured screens one
// after another in memory's own layout and STEPS counts the frames of each
// step ("2,1,1"): the first step's frames at the start, then one step's at
// each key, and the end after the last.
#include "CapturedScreen.h"
#include "ncursesDraw.h"

#include <array>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <ncursesw/curses.h>
#include <unistd.h>

using namespace colorsetup::bench;

namespace {

void readFrame(int frames, long index, CapturedScreen& into) {
  const auto offset = static_cast<off_t>(index) * static_cast<off_t>(sizeof into);
  if (pread(frames, &into, sizeof into, offset) != static_cast<ssize_t>(sizeof into)) {
    fail("cannot read frame " + std::to_string(index));
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fail("usage: bench_ncurses FRAMES STEPS", 2);
  }
  const int frames = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (frames < 0) {
    fail(std::string("cannot open ") + argv[1]);
  }
  static_cast<void>(std::setlocale(LC_ALL, ""));
  if (initscr() == nullptr) {
    fail("initscr failed");
  }
  checked(raw(), "raw");
  checked(noecho(), "noecho");
  checked(keypad(stdscr, TRUE), "keypad");
  checked(start_color(), "start_color");
  // The terminal's own colours are there too: the last frames show the
  // program's finish report in them, after it gave the terminal back.
  checked(use_default_colors(), "use_default_colors");
  Pairs pairs(true);
  colorsetup::testing::CursorShape shown = colorsetup::testing::CursorShape::block;
  // The frame shown and the one before it, as a program holds only the
  // screen it shows.
  static std::array<CapturedScreen, 2> screens;
  long frame = 0;
  int step = 0;
  for (const char* steps = argv[2]; *steps != '\0'; ++step) {
    char* end = nullptr;
    const long count = std::strtol(steps, &end, 10);
    if (end == steps || count < 0) {
      fail(std::string("not a count of frames: ") + steps, 2);
    }
    if (step > 0) {
      wint_t key = 0;
      checked(wget_wch(stdscr, &key), "wget_wch");
    }
    for (long k = 0; k < count; ++k, ++frame) {
      CapturedScreen& screen = screens.at(static_cast<std::size_t>(frame % 2));
      readFrame(frames, frame, screen);
      const CapturedScreen* before = frame > 0 ? &screens.at(static_cast<std::size_t>((frame + 1) % 2)) : nullptr;
      showFrame(screen, pairs, STDOUT_FILENO, shown, before);
    }
    steps = *end == ',' ? end + 1 : end;
  }
  checked(endwin(), "endwin");
  return 0;
}
