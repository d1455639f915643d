#pragma once

#include "ports/DisplayPort.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalRenderer.h"

namespace colorsetup {

// Shows the text screen on the terminal through its terminfo description:
// each present is one write of only what changed.
class TerminalDisplay : public DisplayPort {
public:
  explicit TerminalDisplay(Terminal& terminal, GlyphBytes glyphs = utf8Glyphs());
  ~TerminalDisplay() override; // cursor shown in the terminal's own shape, colours reset
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;
  TerminalDisplay(TerminalDisplay&&) = delete;
  TerminalDisplay& operator=(TerminalDisplay&&) = delete;

  // After a resize or a return from suspension it draws everything again.
  void present(const ScreenView& screen) override;
  // The terminal's bell goes out right after the screen at the next present,
  // so that what it answers is on the screen when it rings; bells asked for
  // meanwhile ring as one.
  void ringBellWithNextPresent();

private:
  void forgetAfterResize();

  Terminal& terminal_;
  TerminalRenderer renderer_;
  bool bellWaiting_ = false;
};

} // namespace colorsetup
