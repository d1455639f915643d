/*
 * Keeps the screen in memory as a grid of character and attribute cells with a cursor, and hands
 * it to the display when presented. Printed text runs through putChar, which acts on control codes
 * and passes other codes on to be written as cells. Each written cell steps the cursor, which may
 * wrap and scroll, and the outcome travels back up as the returned bool.
 */
#include "screen/TextScreen.h"

#include "ports/Failure.h"

#include <algorithm>
#include <array>

namespace colorsetup {

namespace {

constexpr std::uint8_t bell = 7;
constexpr std::uint8_t lineFeed = 10;
constexpr std::uint8_t formFeed = 12;
constexpr std::uint8_t carriageReturn = 13;
constexpr std::uint8_t cursorRightCode = 28;
constexpr std::uint8_t cursorLeftCode = 29;
constexpr std::uint8_t blank = ' ';
constexpr std::array bellTone{Tone{800, 4}};

// Foreground 16 to 31 sets the blink bit over colours 0 to 15, and the background keeps its low
// three bits: 20 on 9 gives 128 + 16 + 4 = 148. The background's dropped bit shows up in
// borderRegister instead.
std::uint8_t attributeOf(int foreground, int background) {
  const int blink = foreground >= 16 ? 128 : 0;
  return static_cast<std::uint8_t>(blink + 16 * (background % 8) + foreground % 16);
}

void require(bool valid) {
  if (!valid) {
    throw Failure(failureText::illegalFunctionCall);
  }
}

} // namespace

TextScreen::TextScreen(DisplayPort& display, Speaker& speaker) : display_(display), speaker_(speaker) {
  for (int row = 1; row <= screenRows; ++row) {
    blankRow(row);
  }
}

void TextScreen::present() {
  display_.present(view());
}

ScreenView TextScreen::view() const {
  return {cells_, cursor_, borderRegister()};
}

void TextScreen::setColor(int foreground, int background) {
  require(foreground >= 0 && foreground <= 31 && background >= 0 && background <= 15);
  background_ = background;
  attribute_ = attributeOf(foreground, background);
}

void TextScreen::setBorder(int border) {
  require(border >= 0 && border <= 15);
  border_ = border;
}

void TextScreen::locate(std::optional<int> row, std::optional<int> column, std::optional<int> cursorVisible) {
  const int newRow = row.value_or(cursor_.position.row);
  const int newColumn = column.value_or(cursor_.position.column);
  // Checked before anything is stored, so a refused call leaves both position and visibility as
  // they were.
  require(newRow >= 1 && newRow <= screenRows && newColumn >= 1 && newColumn <= screenColumns);
  if (cursorVisible) {
    cursor_.visible = *cursorVisible != 0;
  }
  cursor_.position = {newRow, newColumn};
}

void TextScreen::printText(std::string_view text) {
  // The current column counts as free: at column 70, 11 cells are left, so 12 characters start on
  // a new line. From column 1 a longer text is not moved and wraps in cursorRight.
  const auto cellsLeft = static_cast<std::size_t>(screenColumns + 1 - cursor_.position.column);
  if (text.size() > cellsLeft && cursor_.position.column != 1) {
    newLine();
  }
  for (const char character : text) {
    putChar(static_cast<std::uint8_t>(character));
  }
}

void TextScreen::printLine(std::string_view text) {
  printText(text);
  newLine();
}

void TextScreen::printSpaces(int count) {
  // Whole rows drop out of the count: 85 prints 5 blanks, 80 prints none.
  const int blanks = count < 0 ? 0 : count % screenColumns;
  for (int i = 0; i < blanks; ++i) {
    putChar(blank);
  }
}

// Blanks take the current attribute, so the colour set beforehand fills the screen, row 25
// included.
void TextScreen::clearScreen() {
  for (int row = 1; row <= screenRows; ++row) {
    blankRow(row);
  }
  cursor_.position = {1, 1};
}

bool TextScreen::putChar(std::uint8_t code) {
  switch (code) {
  case bell:
    present(); // what the tone answers is on the screen when it sounds
    speaker_.play(bellTone);
    return false;
  case lineFeed:
  case carriageReturn:
    return newLine();
  case formFeed:
    clearScreen();
    return false;
  case cursorRightCode:
    return cursorRight();
  case cursorLeftCode:
    cursorLeft();
    return false;
  default:
    return putGlyph(code);
  }
}

// Codes that putChar would act on, such as 7 or 13, are written here as characters.
bool TextScreen::putGlyph(std::uint8_t code) {
  writeCell(code);
  return cursorRight();
}

bool TextScreen::newLine() {
  cursor_.position.column = 1;
  bool scrolled = false;
  // Row 25 is caught too: a new line from there scrolls the rows above and lands on row 24.
  if (cursor_.position.row >= screenRows - 1) {
    scrollUp();
    cursor_.position.row = screenRows - 1;
    scrolled = true;
  } else {
    ++cursor_.position.row;
  }
  return scrolled;
}

// The cursor does not rest past column 80; filling that cell moves it to the next line at once,
// which on row 24 scrolls.
bool TextScreen::cursorRight() {
  if (cursor_.position.column < screenColumns) {
    ++cursor_.position.column;
    return false;
  }
  return newLine();
}

void TextScreen::cursorLeft() {
  if (cursor_.position.column > 1) {
    --cursor_.position.column;
  } else if (cursor_.position.row > 1) {
    --cursor_.position.row;
    cursor_.position.column = screenColumns;
  }
}

// Unlike locate, this checks no range; the caller must keep the position inside the grid, which
// writeCell indexes from it.
void TextScreen::moveCursor(ScreenPosition position) {
  cursor_.position = position;
}

void TextScreen::setCursorVisible(bool visible) {
  cursor_.visible = visible;
}

void TextScreen::setInsertCursor(bool on) {
  cursor_.insertShape = on;
}

void TextScreen::writeCell(std::uint8_t code) {
  cells_.at(static_cast<std::size_t>(cursor_.position.row - 1))
      .at(static_cast<std::size_t>(cursor_.position.column - 1)) = Cell{code, attribute_};
}

void TextScreen::blankRow(int row) {
  cells_.at(static_cast<std::size_t>(row - 1)).fill(Cell{blank, attribute_});
}

// Rows 2 to 24 move up into rows 1 to 23; row 24 is blanked and row 25, the
// function-key line's row, is left alone.
void TextScreen::scrollUp() {
  // The ranges overlap, which a forward copy allows because the destination starts before the
  // source.
  std::copy(cells_.begin() + 1, cells_.begin() + (screenRows - 1), cells_.begin());
  blankRow(screenRows - 1);
}

int TextScreen::borderRegister() const {
  // A background of 8 or more adds 16 to the border: border 3 with background 9 gives 19.
  return background_ >= 8 ? border_ + 16 : border_;
}

} // namespace colorsetup
