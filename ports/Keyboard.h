#pragma once

#include <cstdint>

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
  // break request is returned first, as Ctrl+C. May throw RunEnded when the
  // process is told to end while it waits.
  virtual Key waitKey() = 0;
};

} // namespace colorsetup
