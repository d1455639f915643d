#pragma once

#include "ports/DisplayPort.h"

#include <array>
#include <string>

namespace colorsetup::testing {

// A display that only remembers what it was told, for checking screens cell
// by cell.
class MemoryDisplay : public DisplayPort {
public:
  void showCell(ScreenPosition position, Cell cell) override { at(position) = cell; }
  void showCursor(const CursorState& cursor) override { cursor_ = cursor; }
  void showBorder(int borderRegister) override { border_ = borderRegister; }

  [[nodiscard]] Cell cell(int row, int column) const { return at({row, column}); }
  [[nodiscard]] const CursorState& cursor() const { return cursor_; }
  [[nodiscard]] int borderRegister() const { return border_; }

  // The characters of a row from `column` on, `length` cells.
  [[nodiscard]] std::string text(int row, int column, int length) const {
    std::string result;
    for (int c = column; c < column + length; ++c) {
      result += static_cast<char>(cell(row, c).code);
    }
    return result;
  }
  [[nodiscard]] std::string row(int row) const { return text(row, 1, screenColumns); }

  using Grid = std::array<std::array<Cell, screenColumns>, screenRows>;
  [[nodiscard]] const Grid& grid() const { return grid_; }

private:
  Cell& at(ScreenPosition p) {
    return grid_.at(static_cast<std::size_t>(p.row - 1)).at(static_cast<std::size_t>(p.column - 1));
  }
  [[nodiscard]] const Cell& at(ScreenPosition p) const {
    return grid_.at(static_cast<std::size_t>(p.row - 1)).at(static_cast<std::size_t>(p.column - 1));
  }

  Grid grid_{};
  CursorState cursor_;
  int border_ = -1;
};

} // namespace colorsetup::testing
