#pragma once

#include "platform/Terminal.h"
#include "screen/DisplayPort.h"

#include <array>
#include <string>

namespace colorsetup {

// Renders the text screen on the terminal through its terminfo description.
// Changes collect in a model; `update` brings the terminal up to date with
// one write of only what changed.
class TerminalDisplay : public DisplayPort {
public:
  explicit TerminalDisplay(Terminal& terminal);
  ~TerminalDisplay() override; // final update; cursor shown in the terminal's own shape, colours reset

  void showCell(ScreenPosition position, Cell cell) override;
  void showCursor(const CursorState& cursor) override;
  void showBorder(int borderRegister) override;

  void update();
  // Forgets what the terminal shows and draws everything again, after a
  // resize or a return from suspension.
  void repaint();
};

} // namespace colorsetup
