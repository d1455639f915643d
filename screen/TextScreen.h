#pragma once

#include "ports/DisplayPort.h"
#include "ports/Speaker.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace colorsetup {

// The 80x25 colour text screen through which all output passes. Its cells
// are the one copy of what the program shows; the display port sees them when
// the screen is presented.
class TextScreen {
public:
  TextScreen(DisplayPort& display, Speaker& speaker);

  void present();
  [[nodiscard]] ScreenView view() const;

  void setColor(int foreground, int background);
  void setBorder(int border);
  // An omitted row or column keeps the cursor's own; cursorVisible 0 hides
  // the cursor, any other value shows it.
  void locate(std::optional<int> row, std::optional<int> column, std::optional<int> cursorVisible = std::nullopt);
  void locate(ScreenPosition place, std::optional<int> cursorVisible = std::nullopt) {
    locate(place.row, place.column, cursorVisible);
  }
  void printText(std::string_view text);
  void printLine(std::string_view text);
  void printSpaces(int count);
  void clearScreen();

  // These report whether rows 1 to 24 scrolled up one row.
  bool putChar(std::uint8_t code);
  bool putGlyph(std::uint8_t code);
  bool newLine();
  bool cursorRight();
  void cursorLeft();

  void moveCursor(ScreenPosition position);
  [[nodiscard]] ScreenPosition cursorPosition() const { return cursor_.position; }
  void setCursorVisible(bool visible);
  void setInsertCursor(bool on);

private:
  void writeCell(std::uint8_t code);
  void blankRow(int row);
  void scrollUp();
  [[nodiscard]] int borderRegister() const;

  DisplayPort& display_;
  Speaker& speaker_;
  CellGrid cells_{};
  CursorState cursor_;
  int background_ = 0;
  int border_ = 0;
  std::uint8_t attribute_ = 7;
};

} // namespace colorsetup
