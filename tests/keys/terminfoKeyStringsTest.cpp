#include "keys/terminfoKeyStrings.h"

#include "keys/pcKey.h"
#include "support/showKey.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

using testing::showKey;

struct Case {
  const char* what;
  std::vector<KeyCapability> keys; // in the description's order
  std::string typed;
  Key expected;
};

// Where two keys send the same bytes, the PC keyboard's count before any
// other, and among them the plain ones before the modified, whatever order
// the description lists them in.
TEST(TerminfoKeyStrings, GivesEachStringTheKeyThatCountsForIt) {
  const std::vector<Case> cases{
      {"a key the PC lacks listed first",
       {{"kf13", "\x1b[D"}, {"kcub1", "\x1b[D"}},
       "\x1b[D",
       pcKeyOf(TerminalKey::left, 0)},
      {"a modified key listed first",
       {{"kRIT5", "\x1b[C"}, {"kcub1", "\x1b[C"}},
       "\x1b[C",
       pcKeyOf(TerminalKey::left, 0)},
      {"Shift alone", {{"kDC", "\x1b[3;2~"}}, "\x1b[3;2~", pcKeyOf(TerminalKey::del, shiftHeld)},
      {"the modifier parameter", {{"kLFT5", "\x1b[1;5D"}}, "\x1b[1;5D", pcKeyOf(TerminalKey::left, ctrlHeld)},
      {"a parameter beyond xterm's", {{"kLFT9", "\x1b[1;9D"}}, "\x1b[1;9D", refusedKey},
      {"a name that only starts like a key's", {{"kUPx", "\x1b[1;3A"}}, "\x1b[1;3A", refusedKey},
  };
  for (const Case& c : cases) {
    const KeyStrings strings = terminfoKeyStrings(c.keys);
    const KeyString* found = strings.longestAtStart(c.typed);
    ASSERT_NE(found, nullptr) << c.what;
    EXPECT_EQ(showKey(found->key), showKey(c.expected)) << c.what;
  }
}

// A single byte is a key by itself, whatever the description calls it.
TEST(TerminfoKeyStrings, LeavesOutSingleBytes) {
  const KeyStrings strings = terminfoKeyStrings({{"kbs", "\x7f"}, {"kcub1", "\x08"}});
  EXPECT_EQ(strings.longestAtStart("\x7f"), nullptr);
  EXPECT_EQ(strings.longestAtStart("\x08"), nullptr);
}

} // namespace
} // namespace colorsetup
