#include "terminal/TerminalCapabilities.h"

#include <algorithm>
#include <curses.h>
#include <gtest/gtest.h>
#include <string>
#include <term.h>
#include <unistd.h>
#include <vector>

namespace colorsetup {
namespace {

// Entries of every kind the program meets: xterm's with added key names and
// padding, tmux's with Ss and flags of its own, the console's, plain ones, and
// one with more colours than the entry's own numbers can hold.
const std::vector<const char*> entries{"xterm-256color", "tmux-256color", "linux", "ansi", "screen", "xterm-direct"};

// The description of `term` as the library answers by name, for the time of
// the test's own look-ups.
class ByName {
public:
  explicit ByName(const char* term) : previous_(cur_term) {
    int status = 0;
    loaded_ = setupterm(term, STDOUT_FILENO, &status) == OK;
  }
  ~ByName() {
    if (loaded_) {
      del_curterm(set_curterm(previous_));
    }
  }
  ByName(const ByName&) = delete;
  ByName& operator=(const ByName&) = delete;
  ByName(ByName&&) = delete;
  ByName& operator=(ByName&&) = delete;

  [[nodiscard]] bool loaded() const { return loaded_; }

  // Keys keep their padding, as the terminal sends them.
  static std::string keyString(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) { // NOLINT(performance-no-int-to-ptr)
      return {};
    }
    return value;
  }
  // Padding off, as the program sends them.
  static std::string string(const char* name) {
    std::string text = keyString(name);
    for (auto start = text.find("$<"); start != std::string::npos; start = text.find("$<", start)) {
      text.erase(start, text.find('>', start) + 1 - start);
    }
    return text;
  }

private:
  TERMINAL* previous_;
  bool loaded_ = false;
};

struct NamedString {
  const char* name;
  std::string TerminalCapabilities::*field;
};

const std::vector<NamedString> strings{
    {"cup", &TerminalCapabilities::cursorAddress},   {"hpa", &TerminalCapabilities::columnAddress},
    {"vpa", &TerminalCapabilities::rowAddress},      {"home", &TerminalCapabilities::cursorHome},
    {"cr", &TerminalCapabilities::carriageReturn},   {"cub1", &TerminalCapabilities::cursorLeft},
    {"cub", &TerminalCapabilities::cursorLeftBy},    {"cuf1", &TerminalCapabilities::cursorRight},
    {"cuf", &TerminalCapabilities::cursorRightBy},   {"cuu1", &TerminalCapabilities::cursorUp},
    {"cuu", &TerminalCapabilities::cursorUpBy},      {"cud", &TerminalCapabilities::cursorDownBy},
    {"el", &TerminalCapabilities::clearToLineEnd},   {"ed", &TerminalCapabilities::clearToEnd},
    {"ech", &TerminalCapabilities::eraseCharacters}, {"csr", &TerminalCapabilities::scrollRegion},
    {"ind", &TerminalCapabilities::scrollForward},   {"indn", &TerminalCapabilities::scrollForwardBy},
    {"dl1", &TerminalCapabilities::deleteLine},      {"dl", &TerminalCapabilities::deleteLines},
    {"il1", &TerminalCapabilities::insertLine},      {"il", &TerminalCapabilities::insertLines},
    {"rep", &TerminalCapabilities::repeatCharacter}, {"setaf", &TerminalCapabilities::foreground},
    {"setab", &TerminalCapabilities::background},    {"sgr0", &TerminalCapabilities::resetAttributes},
    {"blink", &TerminalCapabilities::blink},         {"bold", &TerminalCapabilities::bold},
    {"clear", &TerminalCapabilities::clearScreen},   {"civis", &TerminalCapabilities::hideCursor},
    {"cnorm", &TerminalCapabilities::normalCursor},  {"cvvis", &TerminalCapabilities::visibleCursor},
    {"Ss", &TerminalCapabilities::cursorShape},      {"bel", &TerminalCapabilities::audibleBell},
};

// The capabilities are read where the loaded entry holds them, not by name:
// each must be the one its name gives.
TEST(LoadCapabilities, ReadsEachCapabilityAsItsNameGivesIt) {
  for (const char* term : entries) {
    SCOPED_TRACE(term);
    const TerminalCapabilities loaded = loadCapabilities(term, ColorEnvironment{""});
    const ByName byName(term);
    ASSERT_TRUE(byName.loaded());
    for (const NamedString& string : strings) {
      EXPECT_EQ(loaded.*string.field, ByName::string(string.name)) << string.name;
    }
    EXPECT_EQ(loaded.colors, tigetnum("colors"));
    EXPECT_EQ(loaded.autoMargins, tigetflag("am") > 0);
    EXPECT_EQ(loaded.eatsNewline, tigetflag("xenl") > 0);
    EXPECT_EQ(loaded.backColorErase, tigetflag("bce") > 0);
  }
}

bool hasKey(const std::vector<KeyCapability>& keys, const std::string& name) {
  return std::ranges::find(keys, name, &KeyCapability::name) != keys.end();
}

// Every key the entry has, standard or added, with the bytes its name gives;
// the mouse's string starts reports and is none.
TEST(LoadCapabilities, ReadsEveryKeyWithTheBytesItsNameGives) {
  for (const char* term : entries) {
    SCOPED_TRACE(term);
    const std::vector<KeyCapability> keys = loadKeyCapabilities(term);
    const ByName byName(term);
    ASSERT_TRUE(byName.loaded());
    for (const KeyCapability& key : keys) {
      EXPECT_EQ(key.bytes, ByName::keyString(key.name.c_str())) << key.name;
    }
    for (std::size_t i = 0; strnames[i] != nullptr; ++i) { // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
      const std::string name = strnames[i];                // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
      const bool isKey = name.starts_with('k') && name != "kmous" && !ByName::keyString(name.c_str()).empty();
      EXPECT_EQ(hasKey(keys, name), isKey) << name;
    }
    EXPECT_FALSE(hasKey(keys, "kmous"));
  }
  const std::vector<KeyCapability> xterm = loadKeyCapabilities("xterm-256color");
  for (const char* added : {"kLFT5", "kRIT5", "kUP", "kDN7", "kHOM3", "kEND5", "kDC5", "kNXT3"}) {
    EXPECT_TRUE(hasKey(xterm, added)) << added;
  }
}

} // namespace
} // namespace colorsetup
