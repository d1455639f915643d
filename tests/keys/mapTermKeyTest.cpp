/*
 * Checks how mapTermKey turns the key reports of libtermkey into the program's own keys, without a
 * terminal or any bytes to decode. Three small builders make the reports by hand: one for symbolic
 * keys, one for typed characters, one for the remaining types. A single table pairs each report
 * with the key expected, and one loop maps every row and compares the results as text. Nothing is
 * shared between rows, so their order is free.
 */
#include "keys/mapTermKey.h"

#include "support/showKey.h"

#include <gtest/gtest.h>
#include <vector>

namespace colorsetup {
namespace {

using testing::showKey;

// libtermkey's modifiers are separate bits, so a row combines them with |, as in ctrl | shift.
constexpr int shift = TERMKEY_KEYMOD_SHIFT;
constexpr int alt = TERMKEY_KEYMOD_ALT;
constexpr int ctrl = TERMKEY_KEYMOD_CTRL;

// The braces zero the whole struct first, so a field the builder does not set never holds a stray
// value.
TermKeyKey symbol(TermKeySym sym, int modifiers = 0) {
  TermKeyKey key{};
  key.type = TERMKEY_TYPE_KEYSYM;
  key.code.sym = sym;
  key.modifiers = modifiers;
  return key;
}

// The code point is signed and wide enough for the table to pass -1 and 0x110000, one past the
// last Unicode code point.
TermKeyKey text(long codePoint, int modifiers = 0) {
  TermKeyKey key{};
  key.type = TERMKEY_TYPE_UNICODE;
  key.code.codepoint = codePoint;
  key.modifiers = modifiers;
  return key;
}

// The number 1 makes a function key F1; for the other types it is just a filler.
TermKeyKey ofType(TermKeyType type) {
  TermKeyKey key{};
  key.type = type;
  key.code.number = 1;
  return key;
}

// The label serves only the failure message; key goes in and expected is compared with what comes
// out.
struct Mapped {
  const char* what;
  TermKeyKey key;
  Key expected;
};

constexpr Key refused = Key::named(KeyName::other);

// Keys libtermkey reports that the byte sequences of the usual terminals do
// not all reach, and the modifier rules in full.
TEST(MapTermKeyTest, MapsEachReportedKeyOntoThePcKeyboard) {
  // Across the rows, Shift changes the result only for Tab, and Alt refuses the key even together
  // with Ctrl. Ctrl with a letter gives its place in the alphabet in either case: 'a' is 97 - 96 =
  // 1, 'A' is 65 - 64 = 1. Ctrl+_ is 95 - 64 = 31, while Ctrl+@ would come to 0 and is refused.
  const std::vector<Mapped> table{
      {"Find, as some terminfo entries call Home", symbol(TERMKEY_SYM_FIND), Key::named(KeyName::home)},
      {"Ctrl+Find", symbol(TERMKEY_SYM_FIND, ctrl), Key::named(KeyName::ctrlHome)},
      {"Select, as some terminfo entries call End", symbol(TERMKEY_SYM_SELECT), Key::named(KeyName::end)},
      {"Ctrl+Select", symbol(TERMKEY_SYM_SELECT, ctrl), Key::named(KeyName::ctrlEnd)},
      {"Suspend, Ctrl+Z on the Linux console", symbol(TERMKEY_SYM_SUSPEND), Key::character(26)},
      {"DEL", symbol(TERMKEY_SYM_DEL), Key::character(8)},
      {"Backspace", symbol(TERMKEY_SYM_BACKSPACE), Key::character(8)},
      {"Shift+Backspace", symbol(TERMKEY_SYM_BACKSPACE, shift), Key::character(8)},
      {"Ctrl+Backspace", symbol(TERMKEY_SYM_BACKSPACE, ctrl), Key::character(127)},
      {"Ctrl+DEL", symbol(TERMKEY_SYM_DEL, ctrl), Key::character(127)},
      {"Alt+Backspace", symbol(TERMKEY_SYM_BACKSPACE, alt), refused},
      {"Enter", symbol(TERMKEY_SYM_ENTER), Key::character(13)},
      {"Ctrl+Enter", symbol(TERMKEY_SYM_ENTER, ctrl), Key::character(10)},
      {"Tab", symbol(TERMKEY_SYM_TAB), Key::character(9)},
      {"Shift+Tab", symbol(TERMKEY_SYM_TAB, shift), refused},
      {"Ctrl+Tab", symbol(TERMKEY_SYM_TAB, ctrl), refused},
      {"Esc", symbol(TERMKEY_SYM_ESCAPE), Key::character(27)},
      {"Shift+Esc", symbol(TERMKEY_SYM_ESCAPE, shift), Key::character(27)},
      {"Ctrl+Esc", symbol(TERMKEY_SYM_ESCAPE, ctrl), refused},
      {"Shift+Home", symbol(TERMKEY_SYM_HOME, shift), Key::named(KeyName::home)},
      {"Ctrl+Shift+Right", symbol(TERMKEY_SYM_RIGHT, ctrl | shift), Key::named(KeyName::ctrlRight)},
      {"Ctrl+Alt+Left", symbol(TERMKEY_SYM_LEFT, ctrl | alt), refused},
      {"Ctrl+Up", symbol(TERMKEY_SYM_UP, ctrl), refused},
      {"Ctrl+Down", symbol(TERMKEY_SYM_DOWN, ctrl), refused},
      {"Ctrl+Insert", symbol(TERMKEY_SYM_INSERT, ctrl), refused},
      {"Ctrl+Delete", symbol(TERMKEY_SYM_DELETE, ctrl), refused},
      {"PageDown", symbol(TERMKEY_SYM_PAGEDOWN), refused},
      {"Ctrl+PageDown", symbol(TERMKEY_SYM_PAGEDOWN, ctrl), Key::named(KeyName::ctrlPageDown)},
      {"Ctrl+PageUp", symbol(TERMKEY_SYM_PAGEUP, ctrl), refused},
      {"Ctrl+Space, the NUL byte", symbol(TERMKEY_SYM_SPACE, ctrl), refused},
      {"Help", symbol(TERMKEY_SYM_HELP), refused},
      {"keypad 5 left unconverted", symbol(TERMKEY_SYM_KP5), refused},
      {"Ctrl+a", text('a', ctrl), Key::character(1)},
      {"Ctrl+Shift+A", text('A', ctrl | shift), Key::character(1)},
      {"Ctrl+z", text('z', ctrl), Key::character(26)},
      {"Ctrl+[", text('[', ctrl), Key::character(27)},
      {"Ctrl+_", text('_', ctrl), Key::character(31)},
      {"Ctrl+@", text('@', ctrl), refused},
      {"Ctrl+1", text('1', ctrl), refused},
      {"Ctrl+é", text(0xE9, ctrl), refused},
      {"Alt+a", text('a', alt), refused},
      {"Shift+A", text('A', shift), Key::character(65)},
      {"é", text(0xE9), Key::character(130)},
      {"☺", text(0x263A), Key::character(1)},
      {"€, which the PC set lacks", text(0x20AC), refused},
      {"beyond Unicode", text(0x110000), refused},
      {"negative code point", text(-1), refused},
      {"F1", ofType(TERMKEY_TYPE_FUNCTION), refused},
      {"mouse report", ofType(TERMKEY_TYPE_MOUSE), refused},
      {"unknown CSI", ofType(TERMKEY_TYPE_UNKNOWN_CSI), refused},
  };
  for (const Mapped& row : table) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every row that differs,
    // by its label.
    EXPECT_EQ(showKey(mapTermKey(row.key)), showKey(row.expected)) << row.what;
  }
}

} // namespace
} // namespace colorsetup
