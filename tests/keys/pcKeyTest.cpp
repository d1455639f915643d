/*
 * Feeds combinations of terminal key and modifiers through pcKeyOf and pcCharacterOf and checks
 * which PC key results, or that the key is refused. The calls run while the table is being built,
 * so a row already holds its actual result beside the expected one. The loop then compares the two
 * as showKey text, which lets a failure print readable keys. The rows share no state and their
 * order does not matter.
 */
#include "keys/pcKey.h"

#include "support/showKey.h"

#include <gtest/gtest.h>
#include <vector>

namespace colorsetup {
namespace {

using testing::showKey;

constexpr Modifiers shift = shiftHeld;
constexpr Modifiers alt = altHeld;
constexpr Modifiers ctrl = ctrlHeld;
// A modifier bit other than the three above. The table expects it to make the key refused, as Alt
// does.
constexpr Modifiers meta = 8;

// The key field holds what the mapping returned, not the key that was pressed; the pressed
// combination survives only as the text in what.
struct Mapped {
  const char* what;
  Key key;
  Key expected;
};

// The modifier rules in full, also for keys the byte sequences of the usual
// terminals do not all reach.
TEST(PcKeyTest, MapsEachReportedKeyOntoThePcKeyboard) {
  // Ctrl with a letter or with [ or _ gives the low five bits of its code: a is 97 and A is 65,
  // both giving 1, and _ is 95, giving 31. By that sum @ would give 0, but it is expected to be
  // refused. Unmodified characters go by their place in the PC set, so é becomes 130 and ☺ becomes
  // 1, the same key as Ctrl+a. The last row is one past 10FFFF, the highest Unicode code point.
  const std::vector<Mapped> table{
      {"Backspace", pcKeyOf(TerminalKey::backspace, 0), Key::character(8)},
      {"Shift+Backspace", pcKeyOf(TerminalKey::backspace, shift), Key::character(8)},
      {"Ctrl+Backspace", pcKeyOf(TerminalKey::backspace, ctrl), Key::character(127)},
      {"Alt+Backspace", pcKeyOf(TerminalKey::backspace, alt), refusedKey},
      {"Enter", pcKeyOf(TerminalKey::enter, 0), Key::character(13)},
      {"Ctrl+Enter", pcKeyOf(TerminalKey::enter, ctrl), Key::character(10)},
      {"Tab", pcKeyOf(TerminalKey::tab, 0), Key::character(9)},
      {"Shift+Tab", pcKeyOf(TerminalKey::tab, shift), refusedKey},
      {"Ctrl+Tab", pcKeyOf(TerminalKey::tab, ctrl), refusedKey},
      {"Esc", pcKeyOf(TerminalKey::escape, 0), Key::character(27)},
      {"Shift+Esc", pcKeyOf(TerminalKey::escape, shift), Key::character(27)},
      {"Ctrl+Esc", pcKeyOf(TerminalKey::escape, ctrl), refusedKey},
      {"Shift+Home", pcKeyOf(TerminalKey::home, shift), Key::named(KeyName::home)},
      {"Ctrl+Home", pcKeyOf(TerminalKey::home, ctrl), Key::named(KeyName::ctrlHome)},
      {"Ctrl+End", pcKeyOf(TerminalKey::end, ctrl), Key::named(KeyName::ctrlEnd)},
      {"Ctrl+Shift+Right", pcKeyOf(TerminalKey::right, ctrl | shift), Key::named(KeyName::ctrlRight)},
      {"Ctrl+Left", pcKeyOf(TerminalKey::left, ctrl), Key::named(KeyName::ctrlLeft)},
      {"Ctrl+Alt+Left", pcKeyOf(TerminalKey::left, ctrl | alt), refusedKey},
      {"Meta+Left", pcKeyOf(TerminalKey::left, meta), refusedKey},
      {"Ctrl+Up", pcKeyOf(TerminalKey::up, ctrl), refusedKey},
      {"Ctrl+Down", pcKeyOf(TerminalKey::down, ctrl), refusedKey},
      {"Ctrl+Insert", pcKeyOf(TerminalKey::insert, ctrl), refusedKey},
      {"Ctrl+Delete", pcKeyOf(TerminalKey::del, ctrl), refusedKey},
      {"PageDown", pcKeyOf(TerminalKey::pageDown, 0), refusedKey},
      {"Ctrl+PageDown", pcKeyOf(TerminalKey::pageDown, ctrl), Key::named(KeyName::ctrlPageDown)},
      {"Ctrl+Shift+PageDown", pcKeyOf(TerminalKey::pageDown, ctrl | shift), Key::named(KeyName::ctrlPageDown)},
      {"Ctrl+PageUp", pcKeyOf(TerminalKey::pageUp, ctrl), refusedKey},
      {"Ctrl+a", pcCharacterOf(U'a', ctrl), Key::character(1)},
      {"Ctrl+Shift+A", pcCharacterOf(U'A', ctrl | shift), Key::character(1)},
      {"Ctrl+z", pcCharacterOf(U'z', ctrl), Key::character(26)},
      {"Ctrl+[", pcCharacterOf(U'[', ctrl), Key::character(27)},
      {"Ctrl+_", pcCharacterOf(U'_', ctrl), Key::character(31)},
      {"Ctrl+@", pcCharacterOf(U'@', ctrl), refusedKey},
      {"Ctrl+1", pcCharacterOf(U'1', ctrl), refusedKey},
      {"Ctrl+é", pcCharacterOf(U'é', ctrl), refusedKey},
      {"Alt+a", pcCharacterOf(U'a', alt), refusedKey},
      {"Shift+A", pcCharacterOf(U'A', shift), Key::character(65)},
      {"é", pcCharacterOf(U'é', 0), Key::character(130)},
      {"☺", pcCharacterOf(U'☺', 0), Key::character(1)},
      {"€, which the PC set lacks", pcCharacterOf(U'€', 0), refusedKey},
      {"beyond Unicode", pcCharacterOf(0x110000, 0), refusedKey},
  };
  for (const Mapped& row : table) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(showKey(row.key), showKey(row.expected)) << row.what;
  }
}

} // namespace
} // namespace colorsetup
