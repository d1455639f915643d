#pragma once

#include "keys/KeyDecoder.h"
#include "ports/Keyboard.h"
#include "terminal/Terminal.h"

#include <optional>

namespace colorsetup {

// Keys from the terminal, decoded into the PC's keys. A suspension asked for
// while waiting gives the terminal back until the program is continued.
class TerminalKeyboard : public Keyboard {
public:
  // Without `charset` the terminal types UTF-8.
  explicit TerminalKeyboard(Terminal& terminal, std::optional<TypedCodes> charset = std::nullopt);
  ~TerminalKeyboard() override;

  std::optional<Key> waitKey() override;
  // From the keys decoded already, or bytes not yet read.
  [[nodiscard]] bool keyWaiting() override;

private:
  enum class Event : std::uint8_t { nothing, input, signal, restWaitOver };

  [[nodiscard]] Event waitForEvent() const;
  void readInput();

  Terminal& terminal_;
  KeyDecoder decoder_;
  std::optional<Key> ahead_; // decoded by `keyWaiting`, not yet handed out
};

} // namespace colorsetup
