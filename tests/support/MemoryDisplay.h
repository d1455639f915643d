#pragma once

#include "ports/DisplayPort.h"

#include <string>

namespace colorsetup::testing {

// The characters of a row of the grid from `column` on, `length` cells.
inline std::string textIn(const CellGrid& grid, int row, int column, int length) {
  std::string result;
  for (int c = column; c < column + length; ++c) {
    result += static_cast<char>(grid.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(c - 1)).code);
  }
  return result;
}

// A copy of the text screen as it stood, for checking it cell by cell.
class ScreenPicture {
public:
  ScreenPicture() = default;
  explicit ScreenPicture(const ScreenView& screen)
      : grid_(screen.cells), cursor_(screen.cursor), border_(screen.borderRegister) {}

  [[nodiscard]] Cell cell(int row, int column) const {
    return grid_.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
  }
  [[nodiscard]] const CursorState& cursor() const { return cursor_; }
  [[nodiscard]] int borderRegister() const { return border_; }

  [[nodiscard]] std::string text(int row, int column, int length) const { return textIn(grid_, row, column, length); }
  [[nodiscard]] std::string row(int row) const { return text(row, 1, screenColumns); }

  using Grid = CellGrid;
  [[nodiscard]] const Grid& grid() const { return grid_; }

private:
  Grid grid_{};
  CursorState cursor_;
  int border_ = -1;
};

// A display that keeps a picture of what it was last given to present: what
// the operator sees.
class MemoryDisplay : public DisplayPort, public ScreenPicture {
public:
  void present(const ScreenView& screen) override {
    static_cast<ScreenPicture&>(*this) = ScreenPicture(screen);
    ++presents;
  }

  int presents = 0;
};

} // namespace colorsetup::testing
