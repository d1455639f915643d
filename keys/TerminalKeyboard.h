#pragma once

#include "keys/KeyDecoder.h"
#include "ports/Keyboard.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalDisplay.h"

#include <optional>

namespace colorsetup {

// Keys from the terminal, decoded into the PC's keys. Before every wait the display
// is brought up to date; while waiting, resizes repaint it and a suspension
// gives the terminal back.
class TerminalKeyboard : public Keyboard {
public:
  // Without `charset` the terminal types UTF-8.
  TerminalKeyboard(Terminal& terminal, TerminalDisplay& display, std::optional<InputCharset> charset = std::nullopt);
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
