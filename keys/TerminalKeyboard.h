#pragma once

#include "keys/KeyDecoder.h"
#include "ports/Keyboard.h"
#include "terminal/Terminal.h"
#include "terminal/terminalQueries.h"

#include <chrono>
#include <deque>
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

  // Takes the answers to the colour queries, sent already, out of what the
  // terminal sends, until it has answered the last or `deadline` has passed.
  // Keys typed meanwhile wait for the dialogue, in order.
  TerminalAnswers awaitAnswers(std::chrono::steady_clock::time_point deadline);

private:
  enum class Event : std::uint8_t { nothing, input, signal, restWaitOver };

  [[nodiscard]] Event waitForEvent() const;
  void readInput();
  void takeDecoded(TerminalAnswers& answers);
  void takeDecodedKey();

  Terminal& terminal_;
  KeyDecoder decoder_;
  std::deque<Key> ahead_; // decoded already, not yet handed out
  // The last read brought one byte where it could have taken more: a key
  // typed by hand, with nothing queued behind it a moment ago.
  bool readAlone_ = false;
};

} // namespace colorsetup
