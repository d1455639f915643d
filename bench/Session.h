#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <vterm.h>

namespace colorsetup::bench {

// One key as the operator presses it: typed bytes, or a key that the
// terminal encodes in the modes the program has set.
struct Keystroke {
  std::string name;
  std::string bytes;
  std::optional<VTermKey> key;
};

struct Session {
  std::string name;
  std::vector<Keystroke> keys;
  // Without it the folder holds only the driver, and the program keeps
  // asking for the debugger.
  bool debuggerPresent = true;
  // A text of the row where the first prompt waits, which tells the first
  // screen complete however long the start takes.
  std::string firstPrompt = "Choose the Protected Data Cell Color";
};

// A key script: every character is a key, "\r" is Enter, and a name in angle
// brackets ("<Ins>", "<Del>", "<Esc>", "<Tab>", "<Left>", "<Up>", "<Home>",
// "<F1>", "<BS>") is the key of that name.
std::vector<Keystroke> parseKeys(std::string_view script);

// The fixed sessions of the benchmark: `defaults` answers every question with
// Enter and confirms; `long` goes through three passes with chosen values,
// refused keys, a wrong number, a line the input refuses as a whole, and the
// editing keys; `typed` gives an answer that runs onto the next row; `redo`
// has the input refuse lines until the screen scrolls; `prerequisites` asks
// for the debugger until its prompts scroll, and quits; `number` types a
// number long enough to scroll the screen twice; `paste` pastes 255 keys into
// the first answer at once, takes them away with Esc and goes on as
// `defaults`.
inline constexpr std::string_view pastedKeys = "255 keys pasted";
std::vector<Keystroke> pastedAnswer();
std::vector<Session> benchSessions();

} // namespace colorsetup::bench
