#pragma once

#include "ports/Keyboard.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <termkey.h>

namespace colorsetup {

// Turns the bytes a terminal sends into keys, by libtermkey and the
// terminfo description of the terminal, keeping from libtermkey the few
// malformed sequences it mishandles. It only decodes: the bytes are read,
// and the terminal's modes kept, by its user.
class KeyDecoder {
public:
  // nullptr for $TERM; throws TerminalUnavailable when libtermkey cannot start.
  explicit KeyDecoder(const char* terminalName);

  // Takes as many of the bytes as there is room for, and says how many; the
  // rest of a sequence too long for the buffer is dropped on the way in and
  // takes no room.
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

private:
  bool isRestOfLongSequence(char byte);
  void dropHeldBytes();
  TermKeyResult read(TermKeyResult (*getKey)(TermKey*, TermKeyKey*), TermKeyKey& key);
  void defuseNextKey();

  struct Release {
    void operator()(TermKey* termKey) const;
  };
  std::string terminalName_;
  std::unique_ptr<TermKey, Release> termKey_;
  // The bytes libtermkey holds, so that a sequence it mishandles can be
  // seen before it reads it; the first `unread_` of them are what it drops
  // at its next read.
  std::string held_;
  std::size_t unread_ = 0;
  bool droppingRest_ = false;
  bool waitingForRest_ = false;
};

} // namespace colorsetup
