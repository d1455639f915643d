#include "keys/pcKey.h"

#include "terminal/cp437.h"

#include <optional>

namespace colorsetup {

namespace {

// Ctrl with a letter or with one of @ [ \ ] ^ _ makes the control codes; code
// 0 cannot be typed, and Ctrl with any other character has no code.
Key controlCharacter(char32_t character) {
  if (character >= U'a' && character <= U'z') {
    character -= U'a' - U'A';
  }
  if (character > U'@' && character <= U'_') {
    return Key::character(static_cast<std::uint8_t>(character - U'@'));
  }
  return refusedKey;
}

// The editing keys, alone and with Ctrl.
struct NamedPair {
  KeyName alone;
  KeyName ctrl;
};

std::optional<NamedPair> namedPairOf(TerminalKey key) {
  switch (key) {
  case TerminalKey::up:
    return NamedPair{KeyName::up, KeyName::refused};
  case TerminalKey::down:
    return NamedPair{KeyName::down, KeyName::refused};
  case TerminalKey::left:
    return NamedPair{KeyName::left, KeyName::ctrlLeft};
  case TerminalKey::right:
    return NamedPair{KeyName::right, KeyName::ctrlRight};
  case TerminalKey::home:
    return NamedPair{KeyName::home, KeyName::ctrlHome};
  case TerminalKey::end:
    return NamedPair{KeyName::end, KeyName::ctrlEnd};
  case TerminalKey::insert:
    return NamedPair{KeyName::insert, KeyName::refused};
  case TerminalKey::del:
    return NamedPair{KeyName::del, KeyName::refused};
  case TerminalKey::pageUp:
    return NamedPair{KeyName::refused, KeyName::refused};
  case TerminalKey::pageDown:
    return NamedPair{KeyName::refused, KeyName::ctrlPageDown};
  default:
    return std::nullopt;
  }
}

// The keys that the PC keyboard gives a character code, alone and with Ctrl
// (none where that has no code).
struct CodePair {
  std::uint8_t alone = 0;
  std::optional<std::uint8_t> ctrl;
};

CodePair codePairOf(TerminalKey key) {
  switch (key) {
  // Ctrl+Backspace is the Del action only where the terminal reports it as a
  // key of its own.
  case TerminalKey::backspace:
    return {8, 127};
  case TerminalKey::enter:
    return {13, 10};
  case TerminalKey::tab:
    return {9, std::nullopt};
  default:
    return {27, std::nullopt};
  }
}

} // namespace

Key pcKeyOf(TerminalKey key, Modifiers modifiers) {
  // Shift+Tab has no character code on the PC keyboard.
  if (key == TerminalKey::tab && modifiers != 0) {
    return refusedKey;
  }
  modifiers &= ~shiftHeld;
  if (modifiers != 0 && modifiers != ctrlHeld) {
    return refusedKey;
  }
  const bool ctrl = modifiers == ctrlHeld;
  if (const auto pair = namedPairOf(key)) {
    return Key::named(ctrl ? pair->ctrl : pair->alone);
  }
  const CodePair pair = codePairOf(key);
  if (!ctrl) {
    return Key::character(pair.alone);
  }
  return pair.ctrl ? Key::character(*pair.ctrl) : refusedKey;
}

Key pcCharacterOf(char32_t character, Modifiers modifiers) {
  modifiers &= ~shiftHeld;
  if (modifiers == ctrlHeld) {
    return controlCharacter(character);
  }
  if (modifiers != 0) {
    return refusedKey;
  }
  const auto code = codeOf(character);
  return code ? Key::character(*code) : refusedKey;
}

} // namespace colorsetup
