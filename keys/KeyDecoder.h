#pragma once

#include "keys/KeyStrings.h"
#include "keys/controlSequence.h"
#include "keys/keyAtFront.h"
#include "ports/Keyboard.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace colorsetup {

// Turns the bytes a terminal sends into keys of the PC keyboard, by the key
// strings of its terminfo description and the ECMA-48 grammar of control
// sequences with xterm's modifiers. Whatever no key sends is consumed whole
// and refused, never typed as text. It only decodes: the bytes are read, and
// the terminal's modes kept, by its user.
class KeyDecoder {
public:
  // By the description of `terminalName` alone, read anew. Without `charset`
  // the terminal types UTF-8.
  explicit KeyDecoder(const char* terminalName, std::optional<TypedCodes> charset = std::nullopt);
  KeyDecoder(KeyStrings keyStrings, std::optional<TypedCodes> charset);

  // Takes as many of the bytes as there is room for, and says how many.
  std::size_t push(std::string_view bytes);
  [[nodiscard]] std::size_t room() const;

  // The next whole key, or nothing when the bytes so far are used up or end
  // inside a key; `waitingForRest` tells the two apart.
  std::optional<Key> next();
  [[nodiscard]] bool waitingForRest() const { return waitingForRest_; }
  // The key the bytes so far make once no more are coming: a lone Esc, or a
  // sequence cut off.
  std::optional<Key> force();
  // How long to wait for the rest of a key before forcing it.
  [[nodiscard]] std::chrono::milliseconds restWait() const;
  // The oldest of the terminal's answers to queries taken out of the bytes,
  // from introducer to terminator. No key sends them, so they never become
  // keys; a few are kept for the asker, later ones are only dropped.
  std::optional<std::string> takeAnswer();

private:
  [[nodiscard]] KeyReading reading(bool moreMayCome) const;
  bool dropAnswerAtFront();
  std::size_t skipLongSequence(std::string_view bytes);
  void endSkipping();

  KeyStrings keyStrings_;
  std::optional<TypedCodes> charset_;
  std::string held_;
  // A sequence too long to hold is skipped to its end, and is then one
  // refused key.
  std::optional<ControlSequence::Kind> skipping_;
  bool skippingAnswer_ = false; // which ends as nothing rather than a refused key
  bool escapeInString_ = false;
  bool skippedKeyDone_ = false;
  bool waitingForRest_ = false;
  std::deque<std::string> answers_;
};

} // namespace colorsetup
