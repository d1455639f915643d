#pragma once

#include "ports/Keyboard.h"

#include <cstdint>

namespace colorsetup {

// What a key does to the line being edited.
enum class LineAction : std::uint8_t {
  enter,
  escape,
  backspace,
  deleteAtCursor,
  left,
  right,
  toEnd,
  eraseToEnd,
  toggleInsert,
  tab,
  breakRun,
  type,
  refuse,
};

struct KeyAction {
  LineAction action = LineAction::refuse;
  std::uint8_t code = 0; // the character typed, for LineAction::type
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

KeyAction actionForKey(Key key);

} // namespace colorsetup
