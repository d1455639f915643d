#pragma once

#include "ports/DisplayPort.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalRenderer.h"

#include <string>
#include <string_view>

namespace colorsetup {

// Renders the text screen on the terminal through its terminfo description.
// Changes collect in a model; `update` brings the terminal up to date with
// one write of only what changed.
class TerminalDisplay : public DisplayPort {
public:
  explicit TerminalDisplay(Terminal& terminal, GlyphBytes glyphs = utf8Glyphs());
  ~TerminalDisplay() override; // final update; cursor shown in the terminal's own shape, colours reset
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;
  TerminalDisplay(TerminalDisplay&&) = delete;
  TerminalDisplay& operator=(TerminalDisplay&&) = delete;

  void showCell(ScreenPosition position, Cell cell) override;
  void showCursor(const CursorState& cursor) override;
  void showBorder(int borderRegister) override;

  void update();
  // Bytes for the terminal that go out right after the screen's next update,
  // in the same write: what they answer is on the screen when they arrive.
  void sendWithNextUpdate(std::string_view bytes);
  // Forgets what the terminal shows and draws everything again, after a
  // resize or a return from suspension.
  void repaint();

private:
  void noteResize();
  void write(std::string bytes);

  Terminal& terminal_;
  ScreenImage image_;
  TerminalRenderer renderer_;
  std::string pending_;
};

} // namespace colorsetup
