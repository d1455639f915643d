/*
 * Keeps the typed text and its picture on the screen in step: an edit changes the string, rewrites
 * the characters it affects and puts the cursor back. The index into the string and the screen
 * cursor must move together. Writing may scroll the screen, so glyphs go through write, which
 * shifts the remembered positions along with the rows.
 */
#include "input/LineEditor.h"

namespace colorsetup {

namespace {

constexpr std::uint8_t blank = ' ';
constexpr int tabWidth = 8;

} // namespace

LineEditor::LineEditor(TextScreen& screen)
    : screen_(screen), fieldStart_(screen.cursorPosition()), textEnd_(fieldStart_), returnPlace_(fieldStart_) {}

// At the end of the line there is nothing to push aside, so insert mode takes the overwrite path
// too, which appends there. A full line still accepts overwriting, since that path checks only the
// index.
bool LineEditor::type(std::uint8_t code, bool insert) {
  if (insert && index_ < line_.size()) {
    if (line_.size() >= maxLength) {
      return false;
    }
    insertAtCursor(code);
    return true;
  }
  if (index_ >= maxLength) {
    return false;
  }
  overwriteAtCursor(code);
  return true;
}

// The check counts every blank as added to the line, even those that will
// only overwrite.
bool LineEditor::tab(bool insert) {
  // From column 9, 9 % 8 is 1, so 7 blanks lead to column 16; from column 16 a full 8 follow.
  const auto blanks = static_cast<std::size_t>(tabWidth - screen_.cursorPosition().column % tabWidth);
  // The sum must stay below 255, so 247 characters and 8 blanks are refused. The calls to type
  // below therefore cannot fail.
  if (line_.size() + blanks >= maxLength) {
    return false;
  }
  for (std::size_t i = 0; i < blanks; ++i) {
    type(blank, insert);
  }
  return true;
}

void LineEditor::backspace() {
  if (index_ == 0) {
    return;
  }
  left();
  deleteAtCursor();
}

void LineEditor::deleteAtCursor() {
  if (index_ >= line_.size()) {
    return;
  }
  line_.erase(index_, 1);
  // Saved before the rewrite, so that a scroll during it moves this place too. Deleting B from
  // ABCD writes CD one place further left, and the blank then covers the old D.
  returnPlace_ = screen_.cursorPosition();
  writeFrom(index_);
  textEnd_ = screen_.cursorPosition();
  write(blank);
  screen_.moveCursor(returnPlace_);
}

void LineEditor::left() {
  if (index_ == 0) {
    return;
  }
  screen_.cursorLeft();
  --index_;
}

void LineEditor::right() {
  if (index_ >= line_.size()) {
    return;
  }
  if (screen_.cursorRight()) {
    followScroll();
  }
  ++index_;
}

void LineEditor::toEnd() {
  screen_.moveCursor(textEnd_);
  index_ = line_.size();
}

void LineEditor::eraseToEnd() {
  returnPlace_ = screen_.cursorPosition();
  writeBlanks(line_.size() - index_);
  screen_.moveCursor(returnPlace_);
  line_.resize(index_);
  textEnd_ = returnPlace_;
}

void LineEditor::eraseAll() {
  screen_.moveCursor(fieldStart_);
  writeBlanks(line_.size());
  screen_.moveCursor(fieldStart_);
  line_.clear();
  index_ = 0;
  textEnd_ = fieldStart_;
}

void LineEditor::insertAtCursor(std::uint8_t code) {
  line_.insert(index_, 1, static_cast<char>(code));
  write(code);
  returnPlace_ = screen_.cursorPosition();
  writeFrom(index_ + 1);
  textEnd_ = screen_.cursorPosition();
  screen_.moveCursor(returnPlace_);
  ++index_;
}

void LineEditor::overwriteAtCursor(std::uint8_t code) {
  // Taken before push_back, which changes the size compared here.
  const bool extends = index_ == line_.size();
  if (extends) {
    line_.push_back(static_cast<char>(code));
  } else {
    line_[index_] = static_cast<char>(code);
  }
  write(code);
  ++index_;
  if (extends) {
    textEnd_ = screen_.cursorPosition();
  }
}

void LineEditor::write(std::uint8_t code) {
  if (screen_.putGlyph(code)) {
    followScroll();
  }
}

void LineEditor::writeFrom(std::size_t index) {
  for (std::size_t i = index; i < line_.size(); ++i) {
    write(static_cast<std::uint8_t>(line_[i]));
  }
}

void LineEditor::writeBlanks(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    write(blank);
  }
}

// Rows 1 to 24 moved up one row; what was in row 1 is gone, so a position
// there stays where it is.
void LineEditor::followScroll() {
  for (ScreenPosition* position : {&fieldStart_, &textEnd_, &returnPlace_}) {
    if (position->row > 1) {
      --position->row;
    }
  }
}

} // namespace colorsetup
