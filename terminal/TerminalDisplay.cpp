/*
 * Composes one byte string per present through the renderer and writes it to the terminal,
 * dropping the renderer's picture first when a resize was noted.
 */
#include "terminal/TerminalDisplay.h"

#include <string>
#include <utility>

namespace colorsetup {

TerminalDisplay::TerminalDisplay(Terminal& terminal, GlyphBytes glyphs)
    : terminal_(terminal), renderer_(terminal.capabilities(), std::move(glyphs)) {}

TerminalDisplay::~TerminalDisplay() {
  forgetAfterResize();
  terminal_.write(renderer_.release(terminal_.size()));
}

void TerminalDisplay::present(const ScreenView& screen) {
  forgetAfterResize();
  std::string bytes = renderer_.render(screen, terminal_.size());
  // The flag clears even where audibleBell is empty, so a request never outlives one present.
  if (bellWaiting_) {
    bytes += terminal_.capabilities().audibleBell;
    bellWaiting_ = false;
  }
  terminal_.write(bytes);
}

void TerminalDisplay::ringBellWithNextPresent() {
  bellWaiting_ = true;
}

// The terminal notes a return from suspension as a resize too.
void TerminalDisplay::forgetAfterResize() {
  if (Terminal::takeResize()) {
    renderer_.forget();
  }
}

} // namespace colorsetup
