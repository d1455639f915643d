#pragma once

#include "platform/Keyboard.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

struct TermKey;

namespace colorsetup {

// Turns the bytes a terminal sends into keys, by libtermkey and the
// terminfo description of the terminal. It only decodes: the bytes are read,
// and the terminal's modes kept, by its user.
class KeyDecoder {
public:
  // nullptr for $TERM; throws TerminalUnavailable when libtermkey cannot start.
  explicit KeyDecoder(const char* terminalName);

  // Takes as many of the bytes as there is room for and says how many.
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
  void dropHeldBytes();

  struct Release {
    void operator()(TermKey* termKey) const;
  };
  std::unique_ptr<TermKey, Release> termKey_;
  bool waitingForRest_ = false;
};

} // namespace colorsetup
