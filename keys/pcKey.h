#pragma once

#include "ports/Keyboard.h"

#include <cstdint>

namespace colorsetup {

// The keys a terminal reports by name rather than as a character.
enum class TerminalKey : std::uint8_t {
  up,
  down,
  left,
  right,
  home,
  end,
  insert,
  del,
  pageUp,
  pageDown,
  backspace,
  enter,
  tab,
  escape,
};

// Held modifiers as xterm's modifier parameter counts them, less one.
using Modifiers = unsigned;
constexpr Modifiers shiftHeld = 1;
constexpr Modifiers altHeld = 2;
constexpr Modifiers ctrlHeld = 4;

constexpr Key refusedKey = Key::named(KeyName::refused);

// The key of the PC keyboard that a named key with its modifiers stands for,
// refused where it has no counterpart there. Shift changes nothing except
// on Tab; Alt, and Ctrl where the PC has no Ctrl form, give refused keys.
Key pcKeyOf(TerminalKey key, Modifiers modifiers);

// The same for a typed character: Ctrl makes the control codes; characters
// the PC character set lacks are refused.
Key pcCharacterOf(char32_t character, Modifiers modifiers);

} // namespace colorsetup
