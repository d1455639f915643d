#pragma once

#include <cstdint>
#include <optional>

namespace colorsetup {

// The keys that the line input tells apart. A key with a character code is
// `character`; a pending break request arrives as the character 3 (Ctrl+C).
enum class KeyName : std::uint8_t {
  character,
  left,
  right,
  up,
  down,
  home,
  end,
  insert,
  del,
  ctrlEnd,
  ctrlHome,
  ctrlLeft,
  ctrlRight,
  ctrlPageDown,
  refused, // any other key, which the line input refuses: function keys, Alt, ...
};

struct Key {
  KeyName name = KeyName::refused;
  std::uint8_t code = 0; // 1 to 255 when name is `character`, else 0

  static constexpr Key character(std::uint8_t code) { return {KeyName::character, code}; }
  static constexpr Key named(KeyName name) { return {name, 0}; }
  friend bool operator==(const Key&, const Key&) = default;
};

class Keyboard {
public:
  virtual ~Keyboard() = default;
  // Waits for the next keystroke; keys typed ahead come in order. A pending
  // break request is returned first, as Ctrl+C. Returns nothing when the wait
  // was cut short by something that may have cost the operator the screen (a
  // resized window, a return from suspension): the caller presents it again
  // and waits again. May throw RunEnded when the process is told to end while
  // it waits.
  virtual std::optional<Key> waitKey() = 0;
  // Whether a key is already there, so that waiting for it would not block.
  // May throw RunEnded as waitKey does.
  [[nodiscard]] virtual bool keyWaiting() = 0;
};

} // namespace colorsetup
