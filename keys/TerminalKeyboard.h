#pragma once

#include "keys/KeyDecoder.h"
#include "ports/Keyboard.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalDisplay.h"

namespace colorsetup {

// Keys from the terminal, decoded by libtermkey. Before every wait the display
// is brought up to date; while waiting, resizes repaint it and a suspension
// gives the terminal back.
class TerminalKeyboard : public Keyboard {
public:
  TerminalKeyboard(Terminal& terminal, TerminalDisplay& display);
  ~TerminalKeyboard() override;

  Key waitKey() override;

private:
  enum class Event : std::uint8_t { nothing, input, signal, restWaitOver };

  [[nodiscard]] Event waitForEvent() const;
  void readInput();
  void actOnSignals();

  Terminal& terminal_;
  TerminalDisplay& display_;
  KeyDecoder decoder_;
};

} // namespace colorsetup
