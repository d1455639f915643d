#pragma once

#include "ports/DisplayPort.h"
#include "terminal/Charset.h"
#include "terminal/ColorEncoder.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalCapabilities.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace colorsetup {

// What the text screen wants shown.
struct ScreenImage {
  std::array<std::array<Cell, screenColumns>, screenRows> cells{};
  CursorState cursor;
  int borderRegister = 0;
};

// Turns screen images into the bytes a terminal needs, remembering what the
// terminal shows so that each call sends only the difference: the cells that
// changed, the colour changes and cursor moves they need, and nothing at all
// when nothing changed. The grid sits at the terminal's top left; the rest of
// a larger terminal shows the border colour.
class TerminalRenderer {
public:
  explicit TerminalRenderer(TerminalCapabilities capabilities, GlyphBytes glyphs = utf8Glyphs());

  std::string render(const ScreenImage& image, TerminalSize size);
  // The last bytes of a run: the image with the cursor at its place in the
  // terminal's own shape, the area beyond the grid and what follows in the
  // terminal's own colours.
  std::string release(const ScreenImage& image, TerminalSize size);
  // After this the next render draws every cell.
  void forget();

private:
  struct TerminalCell {
    std::uint8_t code = ' ';
    Pen pen;
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
  };
  enum class CursorLook : std::uint8_t { unknown, hidden, normal, underline, block };
  // A column one past the last means the cursor waits there for the wrap.
  struct Place {
    int row = 0;
    int column = 0;
    friend bool operator==(const Place&, const Place&) = default;
  };

  bool showNotice(std::string& out, TerminalSize size);
  void fitTo(TerminalSize size);
  void clearIfShorter(std::string& out, const ScreenImage& image);
  void drawCells(std::string& out, const ScreenImage& image);
  int eraseBlanks(std::string& out, const ScreenImage& image, Place place);
  void giveBackBorderArea(std::string& out);
  void eraseToRowEnd(std::string& out, Place place);
  static TerminalCell wantedAt(const ScreenImage& image, Place place);
  void drawCell(std::string& out, Place place, const TerminalCell& cell);
  void moveForPrint(std::string& out, Place place);
  void moveTo(std::string& out, Place place);
  [[nodiscard]] std::optional<std::string> relativeMove(Place from, Place to) const;
  [[nodiscard]] std::optional<std::string> verticalMove(int from, int to) const;
  [[nodiscard]] std::optional<std::string> horizontalMove(int row, int from, int to) const;
  [[nodiscard]] std::optional<std::string> reprint(int row, int from, int to) const;
  void setPen(std::string& out, const Pen& pen);
  [[nodiscard]] bool penShows(const Pen& pen) const;
  void hideCursor(std::string& out);
  void showCursor(std::string& out, const CursorState& cursor);
  [[nodiscard]] std::string shapeSequence(CursorLook look) const;
  [[nodiscard]] bool skipsCell(Place place) const;
  [[nodiscard]] std::optional<TerminalCell>& shownAt(Place place);
  [[nodiscard]] const std::optional<TerminalCell>& shownAt(Place place) const;

  TerminalCapabilities capabilities_;
  GlyphBytes glyphs_;
  ColorEncoder colors_;

  TerminalSize size_;
  bool noticeShown_ = false;
  std::vector<std::optional<TerminalCell>> shown_;
  std::optional<PenState> pen_;
  std::optional<Place> cursor_;
  CursorLook look_ = CursorLook::unknown;
};

} // namespace colorsetup
