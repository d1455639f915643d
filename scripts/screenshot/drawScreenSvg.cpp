/*
 * Turns a terminal's cells into SVG markup in one pass over a string stream. Rows are cut into
 * runs of one colour, background runs are gathered into bands, and the helpers write rectangles
 * and texts from them. Later elements cover earlier ones, so backgrounds must be written before
 * texts and texts before the cursor. Rows and columns count from 1, while the picture counts from
 * 0, hence the minus one wherever a place is multiplied by the cell size. The helpers share one
 * stream, so a number format changed on it must be put back.
 */
#include "drawScreenSvg.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <ios>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace colorsetup::testing {

namespace {

// A monospace glyph is about 0.6 em wide, so this size fills the cell's
// width. The glyphs stand on a baseline a quarter of the cell above its
// bottom, and the underline cursor takes two of the cell's sixteen lines near
// the bottom, as on the display.
constexpr std::string_view fontSize = "13.3";
constexpr int baseline = 12;
constexpr int underlineTop = 13;
constexpr int cursorThickness = 2;

// Checks a cell's colour before it is used as an index; row and column serve only to name the cell
// in the error.
std::size_t paletteIndex(int color, int row, int column) {
  if (color < 0 || color >= static_cast<int>(pcPalette.size())) {
    throw std::runtime_error("row " + std::to_string(row) + " column " + std::to_string(column) +
                             " shows a colour the display does not have");
  }
  return static_cast<std::size_t>(color);
}

// Padding to six digits matters for colours with little or no red: a palette value of 0xAA has to
// come out as #0000AA, not #AA.
std::string hexColor(std::size_t index) {
  std::ostringstream name;
  name << '#' << std::uppercase << std::hex << std::setw(6) << std::setfill('0') << pcPalette.at(index);
  return name.str();
}

std::string colorName(int color, int row, int column) {
  return hexColor(paletteIndex(color, row, column));
}

// Columns first to last of rows first to last, all in one colour.
struct Band {
  int firstRow;
  int lastRow;
  int firstColumn;
  int lastColumn;
  int color;
};

// A row's cells cut where the colour that `colorOf` picks changes.
template <typename ColorOf> std::vector<Band> runsOfRow(const VirtualTerminal& terminal, int row, ColorOf colorOf) {
  // The runs cover the row from its first column to its last without gaps or overlaps, so
  // neighbouring runs differ in colour.
  std::vector<Band> runs;
  for (int column = 1; column <= terminal.columns(); ++column) {
    const int color = colorOf(terminal.cell(row, column));
    if (runs.empty() || runs.back().color != color) {
      runs.push_back({row, row, column, column, color});
    } else {
      runs.back().lastColumn = column;
    }
  }
  return runs;
}

std::vector<Band> backgroundBands(const VirtualTerminal& terminal) {
  std::vector<Band> bands;
  for (int row = 1; row <= terminal.rows(); ++row) {
    for (const Band& run : runsOfRow(terminal, row, [](const ScreenCell& cell) { return cell.background; })) {
      // A run joins a band only if the band ends on the row just above and has the same columns
      // and colour. Equal runs in columns 5 to 12 of rows 11 to 24 thus become one band, while a
      // run one column wider starts a new one.
      const auto above = std::ranges::find_if(bands, [&run](const Band& band) {
        return band.lastRow == run.firstRow - 1 && band.firstColumn == run.firstColumn &&
               band.lastColumn == run.lastColumn && band.color == run.color;
      });
      if (above != bands.end()) {
        above->lastRow = run.lastRow;
      } else {
        bands.push_back(run);
      }
    }
  }
  return bands;
}

// The background of most cells, painted once under everything.
int commonBackground(const std::vector<Band>& bands) {
  // Counts cells, not bands: rows 11 to 24 by columns 5 to 12 add 14 * 8 = 112 to their colour. On
  // a tie the lowest colour number wins, as max_element returns the first maximum.
  std::array<int, pcPalette.size()> cells{};
  for (const Band& band : bands) {
    cells.at(paletteIndex(band.color, band.firstRow, band.firstColumn)) +=
        (band.lastRow - band.firstRow + 1) * (band.lastColumn - band.firstColumn + 1);
  }
  return static_cast<int>(std::ranges::max_element(cells) - cells.begin());
}

// Extra attributes go straight in front of x with no separator added, so a non-empty one must end
// in a space.
void writeRect(std::ostream& out, int x, int y, int width, int height, std::string_view color,
               std::string_view attributes = {}) {
  out << "<rect " << attributes << "x=\"" << x << "\" y=\"" << y << "\" width=\"" << width << "\" height=\"" << height
      << "\" fill=\"" << color << "\"/>\n";
}

void writeBackgrounds(std::ostream& out, const VirtualTerminal& terminal) {
  const std::vector<Band> bands = backgroundBands(terminal);
  const int common = commonBackground(bands);
  writeRect(out, 0, 0, terminal.columns() * svgCellWidth, terminal.rows() * svgCellHeight,
            hexColor(static_cast<std::size_t>(common)));
  for (const Band& band : bands) {
    // The full-size rectangle already shows the common colour; the other bands do not overlap, so
    // their order is free.
    if (band.color != common) {
      writeRect(out, (band.firstColumn - 1) * svgCellWidth, (band.firstRow - 1) * svgCellHeight,
                (band.lastColumn - band.firstColumn + 1) * svgCellWidth,
                (band.lastRow - band.firstRow + 1) * svgCellHeight,
                colorName(band.color, band.firstRow, band.firstColumn));
    }
  }
}

// Escapes the characters that XML would read as markup. Those from 0x80 up become hexadecimal
// references, such as &#x2588; for U+2588, which keeps them plain ASCII in the output.
void writeGlyph(std::ostream& out, char32_t glyph) {
  switch (glyph) {
  case U'&':
    out << "&amp;";
    break;
  case U'<':
    out << "&lt;";
    break;
  case U'>':
    out << "&gt;";
    break;
  default:
    if (glyph < 0x80) {
      out << static_cast<char>(glyph);
    } else {
      // The stream goes back to decimal because the coordinates of later elements are written to
      // it too.
      out << "&#x" << std::hex << std::uppercase << static_cast<std::uint32_t>(glyph) << std::dec << ";";
    }
  }
}

// Blanks show only their background, so a run's text starts at its first
// glyph and ends at its last. Every glyph gets its cell's x, which keeps the
// grid whatever the font's width.
void writeTexts(std::ostream& out, const VirtualTerminal& terminal) {
  for (int row = 1; row <= terminal.rows(); ++row) {
    const auto blank = [&terminal, row](int column) { return terminal.cell(row, column).glyph == U' '; };
    for (Band run : runsOfRow(terminal, row, [](const ScreenCell& cell) { return cell.foreground; })) {
      // Trims the loop's own copy of the run. In an all-blank run the first column passes the
      // last, which also stops the second loop, and the run is skipped before its colour is looked
      // up.
      while (run.firstColumn <= run.lastColumn && blank(run.firstColumn)) {
        ++run.firstColumn;
      }
      while (run.lastColumn >= run.firstColumn && blank(run.lastColumn)) {
        --run.lastColumn;
      }
      if (run.firstColumn > run.lastColumn) {
        continue;
      }
      out << "<text x=\"";
      for (int column = run.firstColumn; column <= run.lastColumn; ++column) {
        // One x per column, blanks inside the run included: columns 5 to 7 give "32 40 48". The
        // glyph loop below must cover the same columns, or glyphs and places would no longer
        // match.
        out << (column == run.firstColumn ? "" : " ") << (column - 1) * svgCellWidth;
      }
      out << "\" y=\"" << (row - 1) * svgCellHeight + baseline << "\" fill=\""
          << colorName(run.color, row, run.firstColumn) << "\">";
      for (int column = run.firstColumn; column <= run.lastColumn; ++column) {
        writeGlyph(out, terminal.cell(row, column).glyph);
      }
      out << "</text>\n";
    }
  }
}

// Drawn over the glyph in the cell's foreground colour, as the display does.
void writeCursor(std::ostream& out, const VirtualTerminal& terminal) {
  if (!terminal.cursorVisible()) {
    return;
  }
  constexpr std::string_view cursorName = "id=\"cursor\" ";
  const ScreenPosition at = terminal.cursor();
  const std::string color = colorName(terminal.cell(at.row, at.column).foreground, at.row, at.column);
  const int x = (at.column - 1) * svgCellWidth;
  const int y = (at.row - 1) * svgCellHeight;
  switch (terminal.cursorShape()) {
  case CursorShape::block:
    // The block has the glyph's own colour, so it hides the glyph completely; the other shapes
    // leave most of the cell visible.
    writeRect(out, x, y, svgCellWidth, svgCellHeight, color, cursorName);
    break;
  case CursorShape::bar:
    writeRect(out, x, y, cursorThickness, svgCellHeight, color, cursorName);
    break;
  case CursorShape::underline:
    writeRect(out, x, y + underlineTop, svgCellWidth, cursorThickness, color, cursorName);
    break;
  }
}

} // namespace

std::string drawScreenSvg(const VirtualTerminal& terminal) {
  const int width = terminal.columns() * svgCellWidth;
  const int height = terminal.rows() * svgCellHeight;
  std::ostringstream out;
  // The preserved space keeps several blanks in a row from collapsing into one, which would shift
  // the glyphs after them against their list of x values.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" << width << R"(" height=")" << height
      << R"(" viewBox="0 0 )" << width << " " << height << R"(" font-family="monospace" font-size=")" << fontSize
      << R"(" xml:space="preserve">)"
      << "\n";
  writeBackgrounds(out, terminal);
  writeTexts(out, terminal);
  writeCursor(out, terminal);
  out << "</svg>\n";
  return out.str();
}

} // namespace colorsetup::testing
