#pragma once

#include "ports/DisplayPort.h"
#include "terminal/Charset.h"
#include "terminal/GridPainter.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalCapabilities.h"

#include <cstdint>
#include <optional>
#include <string>

namespace colorsetup {

// Turns the text screen into the bytes a terminal needs, sending only the
// difference from what the terminal shows, and nothing at all when nothing
// changed: the grid and the border by the painter, then the cursor in its
// place and shape. A terminal too small for the grid shows a notice instead.
class TerminalRenderer {
public:
  // The description is the terminal's, held by its owner for the renderer's life.
  explicit TerminalRenderer(const TerminalCapabilities& capabilities, GlyphBytes glyphs = utf8Glyphs());
  explicit TerminalRenderer(TerminalCapabilities&&, GlyphBytes = utf8Glyphs()) = delete;

  std::string render(const ScreenView& screen, TerminalSize size);
  // The last bytes of a run, after the last render: the cursor at its place
  // in the terminal's own shape, the area beyond the grid and what follows in
  // the terminal's own colours.
  std::string release(TerminalSize size);
  // After this the next render draws every cell.
  void forget();

private:
  enum class CursorLook : std::uint8_t { unknown, hidden, normal, underline, block };

  bool showNotice(std::string& out, TerminalSize size);
  void hideCursor(std::string& out);
  void showCursor(std::string& out, const CursorState& cursor);
  [[nodiscard]] std::string shapeSequence(CursorLook look) const;

  const TerminalCapabilities& capabilities_;
  GridPainter painter_;

  std::optional<TerminalSize> noticeShownAt_;
  std::optional<Place> wantedCursor_; // where the last render left the cursor, shown or not
  CursorLook look_ = CursorLook::unknown;
};

} // namespace colorsetup
