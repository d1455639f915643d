/*
 * Turns a virtual terminal's picture into a plain value, reports where two such values part, and
 * carries lists of them through a text stream. Capturing maps the terminal's 1-based rows and
 * columns to 0-based arrays. The writer and the reader depend on each other: the numbers stand in
 * a fixed order without labels, so a change to the order or to the flag bits must be made in both.
 */
#include "CapturedScreen.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace colorsetup::bench {

namespace {

int shapeNumber(testing::CursorShape shape) {
  return static_cast<int>(shape);
}

} // namespace

// Sets every field but `bellRang`, which stays false: the terminal's state is read here, not what
// happened on the way to it.
CapturedScreen captureScreen(const testing::VirtualTerminal& terminal) {
  CapturedScreen screen;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      screen.cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1)) =
          terminal.cell(row, column);
    }
  }
  screen.cursor = terminal.cursor();
  screen.cursorVisible = terminal.cursorVisible();
  screen.cursorShape = terminal.cursorShape();
  screen.consoleCursorType = terminal.consoleCursorType();
  return screen;
}

std::string firstDifference(const CapturedScreen& wanted, const CapturedScreen& shown) {
  std::ostringstream out;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const auto& a = wanted.cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
      const auto& b = shown.cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
      if (a != b) {
        out << "row " << row << " column " << column << ": " << b << ", wanted " << a;
        return out.str();
      }
    }
  }
  // A hidden cursor has no place or shape to see, so those count only where the wanted one is
  // visible; the console type always counts. `bellRang` is left out, so the empty text is weaker
  // than `operator==`.
  if (wanted.cursorVisible != shown.cursorVisible || (wanted.cursorVisible && wanted.cursor != shown.cursor) ||
      (wanted.cursorVisible && wanted.cursorShape != shown.cursorShape) ||
      wanted.consoleCursorType != shown.consoleCursorType) {
    out << "cursor at " << shown.cursor << (shown.cursorVisible ? " shown" : " hidden") << " shape "
        << shapeNumber(shown.cursorShape) << " console type " << shown.consoleCursorType << ", wanted " << wanted.cursor
        << (wanted.cursorVisible ? " shown" : " hidden") << " shape " << shapeNumber(wanted.cursorShape)
        << " console type " << wanted.consoleCursorType;
  }
  return out.str();
}

// "screen row column visible shape console-type bell", then per row its cells as
// "glyph foreground background flags" in decimal.
void writeScreens(std::ostream& out, const std::vector<CapturedScreen>& screens) {
  for (const CapturedScreen& screen : screens) {
    out << "screen " << screen.cursor.row << ' ' << screen.cursor.column << ' ' << (screen.cursorVisible ? 1 : 0) << ' '
        << shapeNumber(screen.cursorShape) << ' ' << screen.consoleCursorType << ' ' << (screen.bellRang ? 1 : 0)
        << '\n';
    for (const auto& row : screen.cells) {
      for (const auto& cell : row) {
        // One bit for each attribute: a cell that blinks and is reversed gives 1 | 4 = 5, which
        // `readScreens` takes apart with the same masks.
        const int flags = (cell.blink ? 1 : 0) | (cell.bold ? 2 : 0) | (cell.reverse ? 4 : 0);
        out << static_cast<std::uint32_t>(cell.glyph) << ' ' << cell.foreground << ' ' << cell.background << ' '
            << flags << ' ';
      }
      out << '\n';
    }
  }
}

std::vector<CapturedScreen> readScreens(std::istream& in) {
  std::vector<CapturedScreen> screens;
  std::string word;
  // Ends at the end of the input, so an empty stream gives an empty list.
  while (in >> word) {
    if (word != "screen") {
      throw std::runtime_error("not a file of captured screens");
    }
    CapturedScreen screen;
    int visible = 0;
    int shape = 0;
    int bell = 0;
    in >> screen.cursor.row >> screen.cursor.column >> visible >> shape >> screen.consoleCursorType >> bell;
    screen.bellRang = bell != 0;
    screen.cursorVisible = visible != 0;
    screen.cursorShape = static_cast<testing::CursorShape>(shape);
    for (auto& row : screen.cells) {
      for (auto& cell : row) {
        std::uint32_t glyph = 0;
        int flags = 0;
        in >> glyph >> cell.foreground >> cell.background >> flags;
        cell.glyph = static_cast<char32_t>(glyph);
        cell.blink = (flags & 1) != 0;
        cell.bold = (flags & 2) != 0;
        cell.reverse = (flags & 4) != 0;
      }
    }
    // One check is enough for the whole block: after a failed extraction the stream stays failed
    // and the later ones read nothing. It stands before `push_back`, so no half-read screen gets
    // into the list.
    if (!in) {
      throw std::runtime_error("a captured screen is cut short");
    }
    screens.push_back(screen);
  }
  return screens;
}

} // namespace colorsetup::bench
