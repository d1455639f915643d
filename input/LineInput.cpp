#include "input/LineInput.h"

#include "input/LineEditor.h"
#include "input/extractAnswer.h"
#include "ports/RunEnded.h"

#include <array>
#include <optional>

namespace colorsetup {

namespace {

constexpr std::array beep{Tone{1000, 1}, Tone{500, 1}};

} // namespace

LineInput::LineInput(TextScreen& screen, Keyboard& keyboard, Speaker& speaker)
    : screen_(screen), keyboard_(keyboard), speaker_(speaker) {}

std::string LineInput::inputLine(std::string_view prompt, PromptEnd end) {
  writePrompt(prompt, end);
  for (;;) {
    const std::string line = readLine();
    screen_.newLine();
    if (auto answer = extractAnswer(line)) {
      return *answer;
    }
    writeText("?Redo from start");
    screen_.newLine();
    writePrompt(prompt, end);
  }
}

// Unlike printText, nothing checks whether the text fits on the row.
void LineInput::writeText(std::string_view text) {
  for (const char character : text) {
    screen_.putChar(static_cast<std::uint8_t>(character));
  }
}

void LineInput::writePrompt(std::string_view prompt, PromptEnd end) {
  writeText(prompt);
  if (end == PromptEnd::questionMark) {
    writeText("? ");
  }
}

// Enter takes the whole line, wherever the cursor stands in it. Enter is the
// only way out that does not end the run, so switching insert mode off there
// starts every reading in overwrite mode.
std::string LineInput::readLine() {
  LineEditor editor(screen_);
  for (;;) {
    const KeyAction key = actionForKey(waitForKey());
    if (key.action == LineAction::enter) {
      insertMode_ = false;
      return editor.text();
    }
    if (!edit(editor, key)) {
      speaker_.play(beep);
    }
  }
}

// The cursor is shown only while the operator is expected to type. Keys typed
// ahead are taken without showing the screen for each of them: it goes out
// once, when the program would otherwise wait with an old picture.
Key LineInput::waitForKey() {
  screen_.setInsertCursor(insertMode_);
  screen_.setCursorVisible(true);
  bool typedAhead = keyboard_.keyWaiting();
  std::optional<Key> key;
  while (!key) {
    if (!typedAhead) {
      screen_.present();
    }
    key = keyboard_.waitKey();
    typedAhead = false;
  }
  screen_.setCursorVisible(false);
  return *key;
}

// Returns false for a key that is refused. The keys that break out of the
// switch move the cursor or erase, and those end insert mode.
bool LineInput::edit(LineEditor& editor, KeyAction key) {
  switch (key.action) {
  case LineAction::type:
    return editor.type(key.code, insertMode_);
  case LineAction::tab:
    return editor.tab(insertMode_);
  case LineAction::backspace:
    editor.backspace();
    return true;
  case LineAction::deleteAtCursor:
    editor.deleteAtCursor();
    return true;
  case LineAction::toggleInsert:
    insertMode_ = !insertMode_;
    return true;
  case LineAction::escape:
    editor.eraseAll();
    break;
  case LineAction::left:
    editor.left();
    break;
  case LineAction::right:
    editor.right();
    break;
  case LineAction::toEnd:
    editor.toEnd();
    break;
  case LineAction::eraseToEnd:
    editor.eraseToEnd();
    break;
  case LineAction::breakRun:
    breakRun();
  case LineAction::enter: // taken by the reading itself
  case LineAction::refuse:
    return false;
  }
  insertMode_ = false;
  return true;
}

void LineInput::breakRun() {
  screen_.newLine();
  writeText("*Break*");
  screen_.newLine();
  throw RunEnded{};
}

} // namespace colorsetup
