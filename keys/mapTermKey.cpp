#include "keys/mapTermKey.h"

#include "terminal/cp437.h"

#include <optional>

namespace colorsetup {

namespace {

constexpr Key refused = Key::named(KeyName::other);
constexpr int withCtrl = TERMKEY_KEYMOD_CTRL;

// Ctrl with a letter or with one of @ [ \ ] ^ _ makes the control codes; code
// 0 cannot be typed, and Ctrl with any other character has no code.
Key controlCharacter(long codePoint) {
  if (codePoint >= 'a' && codePoint <= 'z') {
    codePoint -= 'a' - 'A';
  }
  if (codePoint > '@' && codePoint <= '_') {
    return Key::character(static_cast<std::uint8_t>(codePoint - '@'));
  }
  return refused;
}

Key textCharacter(long codePoint, int modifiers) {
  if (modifiers == withCtrl) {
    return controlCharacter(codePoint);
  }
  if (modifiers != 0) {
    return refused;
  }
  const auto code = codeOf(static_cast<char32_t>(codePoint));
  return code ? Key::character(*code) : refused;
}

// The editing keys, alone and with Ctrl.
struct NamedPair {
  KeyName alone;
  KeyName ctrl;
};

std::optional<NamedPair> namedPairOf(TermKeySym symbol) {
  switch (symbol) {
  case TERMKEY_SYM_UP:
    return NamedPair{KeyName::up, KeyName::other};
  case TERMKEY_SYM_DOWN:
    return NamedPair{KeyName::down, KeyName::other};
  case TERMKEY_SYM_LEFT:
    return NamedPair{KeyName::left, KeyName::ctrlLeft};
  case TERMKEY_SYM_RIGHT:
    return NamedPair{KeyName::right, KeyName::ctrlRight};
  // Some terminfo entries call the keys that send ESC [1~ and ESC [4~ Find
  // and Select; on every keyboard that sends them they are Home and End.
  case TERMKEY_SYM_HOME:
  case TERMKEY_SYM_FIND:
    return NamedPair{KeyName::home, KeyName::ctrlHome};
  case TERMKEY_SYM_END:
  case TERMKEY_SYM_SELECT:
    return NamedPair{KeyName::end, KeyName::ctrlEnd};
  case TERMKEY_SYM_INSERT:
    return NamedPair{KeyName::insert, KeyName::other};
  case TERMKEY_SYM_DELETE:
    return NamedPair{KeyName::del, KeyName::other};
  case TERMKEY_SYM_PAGEDOWN:
    return NamedPair{KeyName::other, KeyName::ctrlPageDown};
  default:
    return std::nullopt;
  }
}

// The keys that libtermkey names but the PC keyboard gives a character code,
// alone and with Ctrl (none where that has no code).
struct CodePair {
  std::uint8_t alone;
  std::optional<std::uint8_t> ctrl;
};

std::optional<CodePair> codePairOf(TermKeySym symbol) {
  switch (symbol) {
  // The terminal's Backspace sends DEL; Ctrl+Backspace is the Del action
  // only where the terminal reports it as a key of its own.
  case TERMKEY_SYM_BACKSPACE:
  case TERMKEY_SYM_DEL:
    return CodePair{8, 127};
  case TERMKEY_SYM_ENTER:
    return CodePair{13, 10};
  case TERMKEY_SYM_TAB:
    return CodePair{9, std::nullopt};
  case TERMKEY_SYM_ESCAPE:
    return CodePair{27, std::nullopt};
  // The Linux console's terminfo entry calls Ctrl+Z Suspend.
  case TERMKEY_SYM_SUSPEND:
    return CodePair{26, std::nullopt};
  default:
    return std::nullopt;
  }
}

Key namedKey(TermKeySym symbol, int modifiers) {
  // Shift+Tab has no character code on the PC keyboard; on the other keys
  // Shift changes nothing.
  if (symbol == TERMKEY_SYM_TAB && modifiers != 0) {
    return refused;
  }
  modifiers &= ~TERMKEY_KEYMOD_SHIFT;
  if (modifiers != 0 && modifiers != withCtrl) {
    return refused;
  }
  const bool ctrl = modifiers == withCtrl;
  if (const auto pair = namedPairOf(symbol)) {
    return Key::named(ctrl ? pair->ctrl : pair->alone);
  }
  if (const auto pair = codePairOf(symbol)) {
    if (!ctrl) {
      return Key::character(pair->alone);
    }
    return pair->ctrl ? Key::character(*pair->ctrl) : refused;
  }
  return refused;
}

} // namespace

Key mapTermKey(const TermKeyKey& key) {
  switch (key.type) {
  case TERMKEY_TYPE_UNICODE:
    return textCharacter(key.code.codepoint, key.modifiers & ~TERMKEY_KEYMOD_SHIFT);
  case TERMKEY_TYPE_KEYSYM:
    return namedKey(key.code.sym, key.modifiers);
  default:
    return refused; // function keys, mouse and terminal reports
  }
}

} // namespace colorsetup
