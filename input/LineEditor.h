#pragma once

#include "screen/TextScreen.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace colorsetup {

// One line being typed on the screen from the cursor position at which it is
// made. The screen shows the line as it is edited; the positions remembered on
// it follow the text when the screen scrolls.
class LineEditor {
public:
  static constexpr std::size_t maxLength = 255;

  explicit LineEditor(TextScreen& screen);

  [[nodiscard]] const std::string& text() const { return line_; }

  // Both return false, changing nothing, when the line has no room left.
  bool type(std::uint8_t code, bool insert);
  bool tab(bool insert);

  void backspace();
  void deleteAtCursor();
  void left();
  void right();
  void toEnd();
  void eraseToEnd();
  void eraseAll();

private:
  void write(std::uint8_t code);
  void writeFrom(std::size_t index);
  void writeBlanks(std::size_t count);
  void followScroll();
  void insertAtCursor(std::uint8_t code);
  void overwriteAtCursor(std::uint8_t code);

  TextScreen& screen_;
  std::string line_;
  std::size_t index_ = 0; // the cursor's place in the line
  ScreenPosition fieldStart_;
  ScreenPosition textEnd_;
  ScreenPosition returnPlace_; // where the cursor goes back to after rewriting the rest
};

} // namespace colorsetup
