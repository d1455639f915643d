#pragma once

#include "input/actionForKey.h"
#include "ports/Keyboard.h"
#include "ports/Speaker.h"
#include "screen/TextScreen.h"

#include <string>
#include <string_view>

namespace colorsetup {

class LineEditor;

// The program's only way of reading the keyboard: a prompted line of at most
// 255 characters with editing keys, and the answer text taken from it.
class LineInput {
public:
  LineInput(TextScreen& screen, Keyboard& keyboard, Speaker& speaker);

  // Writes the prompt at the cursor (followed by "? " when asked for), reads
  // one line and returns its answer text. A break ends the run: it writes
  // "*Break*" and throws RunEnded.
  std::string inputLine(std::string_view prompt, bool questionMark);

private:
  void writePrompt(std::string_view prompt, bool questionMark);
  void writeText(std::string_view text);
  std::string readLine();
  Key waitForKey();
  bool edit(LineEditor& editor, KeyAction key);
  [[noreturn]] void breakRun();

  TextScreen& screen_;
  Keyboard& keyboard_;
  Speaker& speaker_;
  bool insertMode_ = false;
};

} // namespace colorsetup
