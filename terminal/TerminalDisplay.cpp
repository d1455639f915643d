#include "terminal/TerminalDisplay.h"

#include <utility>

namespace colorsetup {

TerminalDisplay::TerminalDisplay(Terminal& terminal, GlyphBytes glyphs)
    : terminal_(terminal), renderer_(terminal.capabilities(), std::move(glyphs)) {}

TerminalDisplay::~TerminalDisplay() {
  noteResize();
  write(renderer_.release(image_, terminal_.size()));
}

void TerminalDisplay::showCell(ScreenPosition position, Cell cell) {
  image_.cells.at(static_cast<std::size_t>(position.row - 1)).at(static_cast<std::size_t>(position.column - 1)) = cell;
}

void TerminalDisplay::showCursor(const CursorState& cursor) {
  image_.cursor = cursor;
}

void TerminalDisplay::showBorder(int borderRegister) {
  image_.borderRegister = borderRegister;
}

void TerminalDisplay::update() {
  noteResize();
  write(renderer_.render(image_, terminal_.size()));
}

void TerminalDisplay::sendWithNextUpdate(std::string_view bytes) {
  pending_ += bytes;
}

void TerminalDisplay::repaint() {
  renderer_.forget();
  update();
}

void TerminalDisplay::write(std::string bytes) {
  bytes += pending_;
  pending_.clear();
  terminal_.write(bytes);
}

void TerminalDisplay::noteResize() {
  if (Terminal::takeResize()) {
    renderer_.forget();
  }
}

} // namespace colorsetup
