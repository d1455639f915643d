#pragma once

#include "input/actionForKey.h"
#include "ports/Keyboard.h"
#include "ports/Speaker.h"
#include "screen/TextScreen.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace colorsetup {

class LineEditor;

// Whether the prompt is followed by the "? " of a question.
enum class PromptEnd : std::uint8_t { asGiven, questionMark };

// The program's only way of reading the keyboard: a prompted line of at most
// 255 characters with editing keys, and the answer text taken from it.
class LineInput {
public:
  LineInput(TextScreen& screen, Keyboard& keyboard, Speaker& speaker);

  // Writes the prompt at the cursor, reads one line and returns its answer
  // text. A break ends the run: it writes "*Break*" and throws RunEnded.
  std::string inputLine(std::string_view prompt, PromptEnd end);

private:
  void writePrompt(std::string_view prompt, PromptEnd end);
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
