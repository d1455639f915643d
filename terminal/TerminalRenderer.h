#pragma once

#include "ports/DisplayPort.h"
#include "terminal/Charset.h"
#include "terminal/ColorEncoder.h"
#include "terminal/CursorMover.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalCapabilities.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace colorsetup {

// Turns the text screen into the bytes a terminal needs, remembering what the
// terminal shows so that each call sends only the difference: the cells that
// changed, the colour changes and cursor moves they need, and nothing at all
// when nothing changed. The grid sits at the terminal's top left; the rest of
// a larger terminal shows the border colour, kept as two areas (right of the
// grid and below it) so that the work does not grow with the window.
class TerminalRenderer {
public:
  explicit TerminalRenderer(TerminalCapabilities capabilities, GlyphBytes glyphs = utf8Glyphs());

  std::string render(const ScreenView& screen, TerminalSize size);
  // The last bytes of a run, after the last render: the cursor at its place
  // in the terminal's own shape, the area beyond the grid and what follows in
  // the terminal's own colours.
  std::string release(TerminalSize size);
  // After this the next render draws every cell.
  void forget();

private:
  struct TerminalCell {
    std::uint8_t code = ' ';
    Pen pen;
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
  };
  enum class CursorLook : std::uint8_t { unknown, hidden, normal, underline, block };

  // Rows top to bottom - 1, columns left to right - 1, all in one pen when known.
  struct BorderArea {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    std::optional<Pen> shows;
  };

  bool showNotice(std::string& out, TerminalSize size);
  void fitTo(TerminalSize size);
  void clearIfShorter(std::string& out, const ScreenView& screen);
  void drawGrid(std::string& out, const ScreenView& screen);
  void paintBorder(std::string& out, const Pen& pen);
  void paintArea(std::string& out, const BorderArea& area, bool erases);
  [[nodiscard]] std::int64_t paintCost(const BorderArea& area) const;
  void giveBackBorderArea(std::string& out);
  [[nodiscard]] int gridRowsShown() const;
  int eraseBlanks(std::string& out, const ScreenView& screen, Place place);
  static TerminalCell wantedAt(const ScreenView& screen, Place place);
  static Pen borderPen(const ScreenView& screen);
  void drawCell(std::string& out, Place place, const TerminalCell& cell);
  void moveForPrint(std::string& out, Place place);
  void moveTo(std::string& out, Place place);
  [[nodiscard]] std::optional<std::string> reprint(int row, int from, int to) const;
  void setPen(std::string& out, const Pen& pen);
  [[nodiscard]] bool penShows(const Pen& pen) const;
  void hideCursor(std::string& out);
  void showCursor(std::string& out, const CursorState& cursor);
  [[nodiscard]] std::string shapeSequence(CursorLook look) const;
  [[nodiscard]] bool skipsCell(Place place) const;
  [[nodiscard]] std::optional<TerminalCell>& shownInGrid(Place place);
  [[nodiscard]] std::optional<TerminalCell> shownAt(Place place) const;

  TerminalCapabilities capabilities_;
  GlyphBytes glyphs_;
  ColorEncoder colors_;
  CursorMover mover_;

  TerminalSize size_;
  bool noticeShown_ = false;
  std::array<std::optional<TerminalCell>, std::size_t{screenRows} * screenColumns> shown_;
  std::array<BorderArea, 2> border_;
  std::optional<PenState> pen_;
  std::optional<Place> cursor_;
  std::optional<Place> wantedCursor_; // where the last render left the cursor, shown or not
  CursorLook look_ = CursorLook::unknown;
};

} // namespace colorsetup
