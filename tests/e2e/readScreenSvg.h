#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup::testing {

// One cell of a screen picture: its glyph as UTF-8 (a blank where no text
// covers it) and its colours as the picture names them, "#RRGGBB".
struct PictureCell {
  std::string glyph = " ";
  std::string foreground; // empty where no text covers the cell
  std::string background; // empty where no rectangle covers the cell
};

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::string fill;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// A screen picture read back into the cells of its grid.
struct ScreenPicture {
  int rows = 0;
  int columns = 0;
  std::vector<std::vector<PictureCell>> cells; // [row - 1][column - 1]
  std::optional<PictureRect> cursor;

  [[nodiscard]] const PictureCell& cell(int row, int column) const;
  // The row's glyphs as UTF-8, every column.
  [[nodiscard]] std::string rowText(int row) const;
};

// Parses a picture that drawScreenSvg made: rectangles paint backgrounds in
// the order given, each text's glyphs stand in the cells their x positions
// name, and the rectangle with the id "cursor" is the cursor. Throws when the
// XML is not well-formed or something stands off the grid of cells.
ScreenPicture readScreenSvg(std::string_view svg);

} // namespace colorsetup::testing
