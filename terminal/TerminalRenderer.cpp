#include "terminal/TerminalRenderer.h"

#include "terminal/sizeNotice.h"

#include <utility>
#include <vector>

namespace colorsetup {

TerminalRenderer::TerminalRenderer(const TerminalCapabilities& capabilities, GlyphBytes glyphs)
    : capabilities_(capabilities), painter_(capabilities_, std::move(glyphs)) {}

std::string TerminalRenderer::render(const ScreenView& screen, TerminalSize size) {
  std::string out;
  wantedCursor_ = placeOf(screen.cursor.position);
  if (showNotice(out, size)) {
    return out;
  }
  painter_.fitTo(size);
  if (!screen.cursor.visible) {
    hideCursor(out);
  }
  painter_.paint(out, screen);
  if (screen.cursor.visible) {
    showCursor(out, screen.cursor);
  }
  return out;
}

std::string TerminalRenderer::release(TerminalSize size) {
  std::string out;
  if (!noticeShownAt_ && painter_.size() == size && wantedCursor_) {
    painter_.giveBackBorderArea(out);
    painter_.moveTo(out, *wantedCursor_);
  }
  if (noticeShownAt_) {
    out += "\r\n"; // the shell's prompt on a line of its own, below the notice
  }
  out += restoringSequence(capabilities_);
  painter_.colorsReset();
  look_ = CursorLook::unknown;
  return out;
}

void TerminalRenderer::forget() {
  noticeShownAt_.reset();
  painter_.forget();
  look_ = CursorLook::unknown;
}

// Below the grid's size the terminal shows only what is wrong, until it grows.
bool TerminalRenderer::showNotice(std::string& out, TerminalSize size) {
  if (size.rows >= fewestRows && size.columns >= screenColumns) {
    return false;
  }
  if (noticeShownAt_ == size) {
    return true;
  }
  forget();
  out += capabilities_.resetAttributes + capabilities_.hideCursor + capabilities_.clearScreen;
  const std::vector<std::string> lines = sizeNotice(size);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    out += withParameters(capabilities_.cursorAddress, static_cast<int>(row), 0) + lines[row];
  }
  noticeShownAt_ = size;
  painter_.colorsReset();
  look_ = CursorLook::hidden;
  return true;
}

void TerminalRenderer::hideCursor(std::string& out) {
  if (look_ != CursorLook::hidden) {
    out += capabilities_.hideCursor;
    look_ = CursorLook::hidden;
  }
}

void TerminalRenderer::showCursor(std::string& out, const CursorState& cursor) {
  painter_.moveTo(out, placeOf(cursor.position));
  if (look_ == CursorLook::unknown || look_ == CursorLook::hidden) {
    out += capabilities_.normalCursor;
    // Without a shape setting, the normal cursor stands for the underline.
    look_ = capabilities_.cursorShape.empty() ? CursorLook::underline : CursorLook::normal;
  }
  const CursorLook wanted = cursor.insertShape ? CursorLook::block : CursorLook::underline;
  if (look_ != wanted) {
    out += shapeSequence(wanted);
    look_ = wanted;
  }
}

// DECSCUSR 3 and 1: the blinking underline and block of the PC
// display. Elsewhere the "very visible" cursor is the nearest to a block.
std::string TerminalRenderer::shapeSequence(CursorLook look) const {
  if (!capabilities_.cursorShape.empty()) {
    return withParameters(capabilities_.cursorShape, look == CursorLook::block ? 1 : 3);
  }
  return look == CursorLook::block ? capabilities_.visibleCursor : capabilities_.normalCursor;
}

} // namespace colorsetup
