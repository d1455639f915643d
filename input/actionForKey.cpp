/*
 * Maps a key to one editing action, by its code when it is a character and by its name otherwise.
 * Several actions can be reached both ways, such as code 28 and the right key. Only the type
 * action carries a code, which the editor stores and draws; a refused key leaves the line alone
 * and makes the line input beep.
 */
#include "input/actionForKey.h"

namespace colorsetup {

namespace {

KeyAction actionForCode(std::uint8_t code) {
  switch (code) {
  case 0: // cannot be typed
    return {LineAction::refuse};
  case 3:
    return {LineAction::breakRun};
  case 5:
    return {LineAction::eraseToEnd};
  case 8:
    return {LineAction::backspace};
  case 9:
    return {LineAction::tab};
  case 13:
    return {LineAction::enter};
  case 14:
    return {LineAction::toEnd};
  case 18:
    return {LineAction::toggleInsert};
  case 27:
    return {LineAction::escape};
  case 28:
    return {LineAction::right};
  case 29:
    return {LineAction::left};
  case 127:
    return {LineAction::deleteAtCursor};
  case 2:  // Ctrl+B
  case 6:  // Ctrl+F
  case 10: // Ctrl+J, Ctrl+Enter
  case 11: // Ctrl+K
  case 12: // Ctrl+L
  case 30: // Ctrl+^
  case 31: // Ctrl+_
    return {LineAction::refuse};
  default:
    // Control codes not listed above, such as 1 or 4, are typed as characters too.
    return {LineAction::type, code};
  }
}

} // namespace

KeyAction actionForKey(Key key) {
  switch (key.name) {
  case KeyName::character:
    return actionForCode(key.code);
  case KeyName::left:
    return {LineAction::left};
  case KeyName::right:
    return {LineAction::right};
  case KeyName::end:
    return {LineAction::toEnd};
  case KeyName::ctrlEnd:
    return {LineAction::eraseToEnd};
  case KeyName::insert:
    return {LineAction::toggleInsert};
  case KeyName::del:
    return {LineAction::deleteAtCursor};
  case KeyName::ctrlPageDown:
    return {LineAction::type, 1};
  case KeyName::up:
  case KeyName::down:
  case KeyName::home:
  case KeyName::ctrlHome:
  case KeyName::ctrlLeft:
  case KeyName::ctrlRight:
  case KeyName::refused:
    return {LineAction::refuse};
  }
  // Reached only when the name holds a value that no case above lists.
  return {LineAction::refuse};
}

} // namespace colorsetup
