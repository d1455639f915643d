/*
 * Types arbitrary bytes into a LineInput on an in-memory screen and returns the first broken rule
 * as text. typeAll takes one byte to place and prompt a line, then inputLine draws the following
 * bytes as keys through ByteKeyboard, so both move the same position in the data. A failed check,
 * even one inside waitKey, throws Failed through the line input up to typeLines.
 */
#include "typeLines.h"

#include "input/LineInput.h"
#include "ports/RunEnded.h"
#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/linePrompts.h"

#include <array>
#include <optional>
#include <string_view>

namespace colorsetup {

namespace {

using testing::linePrompts;
using testing::PromptForm;

constexpr std::uint8_t enter = 13;
constexpr std::uint8_t escape = 27;
constexpr std::uint8_t firstNamedKey = 0xF2;
constexpr std::size_t longestAnswer = 255;

// A check that failed: the input ends there.
struct Failed {
  // Every check passes a string literal, so the pointer stays valid while the exception travels.
  const char* what;
};

void require(bool holds, const char* what) {
  if (!holds) {
    throw Failed{what};
  }
}

bool insideGrid(ScreenPosition position) {
  return position.row >= 1 && position.row <= screenRows && position.column >= 1 && position.column <= screenColumns;
}

// The input's bytes as keys, then Esc and Enter over and over.
class ByteKeyboard : public Keyboard {
public:
  ByteKeyboard(const std::uint8_t* data, std::size_t size, const testing::MemoryDisplay& display)
      : data_(data), size_(size), display_(display) {}

  // With no key ever typed ahead, LineInput presents the screen before each waitKey, so the cursor
  // checked there is the current one.
  [[nodiscard]] bool keyWaiting() override { return false; }
  std::optional<Key> waitKey() override {
    require(display_.cursor().visible && insideGrid(display_.cursor().position),
            "the cursor is hidden or off the grid while a key is awaited");
    if (at_ == size_) {
      // The first key past the data is Esc, which empties the line, and the second is Enter;
      // alternating further also serves a line that is asked for again.
      ending_ = !ending_;
      return lastKey_ = Key::character(ending_ ? escape : enter);
    }
    const std::uint8_t byte = data_[at_++];
    if (byte == 0) {
      return lastKey_ = Key::character(enter);
    }
    if (byte >= firstNamedKey) {
      // 0xF2 gives the KeyName of value 1 and 0xFF that of 14, so this depends on the order of
      // that enumeration.
      return lastKey_ = Key::named(static_cast<KeyName>(1 + byte - firstNamedKey));
    }
    return lastKey_ = Key::character(byte);
  }

  // A byte that chooses where the next line begins, if any is left.
  bool takePlace(std::uint8_t& place) {
    if (at_ == size_) {
      return false;
    }
    place = data_[at_++];
    return true;
  }

  [[nodiscard]] const Key& lastKey() const { return lastKey_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  const testing::MemoryDisplay& display_;
  bool ending_ = false;
  Key lastKey_;
};

void typeAll(const std::uint8_t* data, std::size_t size) {
  testing::MemoryDisplay display;
  testing::RecordingSpeaker speaker;
  TextScreen screen(display, speaker);
  ByteKeyboard keys(data, size, display);
  LineInput input(screen, keys, speaker);
  for (std::uint8_t place = 0; keys.takePlace(place);) {
    // Rows stay within 1 to screenRows - 1 and columns within 1 to 73 in steps of 8: a place of
    // 100 gives 100 / 24 = 4, so column 33.
    screen.locate(1 + place % (screenRows - 1), 1 + place / 24 % 10 * 8);
    const PromptForm& form = linePrompts.at(place % linePrompts.size());
    try {
      const std::string answer = input.inputLine(form.text, form.end);
      require(answer.size() <= longestAnswer, "an answer of more than 255 characters");
      const CursorState cursor = screen.view().cursor;
      require(!cursor.visible && cursor.position.column == 1,
              "the line did not end at the start of a row with the cursor hidden");
    } catch (const RunEnded&) {
      const testing::ScreenPicture shown(screen.view());
      const ScreenPosition cursor = shown.cursor().position;
      // The break text is followed by a new line, so it stands one row above the cursor; the row
      // is tested first so that row - 1 is on the grid.
      require(keys.lastKey() == Key::character(3) && cursor.column == 1 && cursor.row > 1 &&
                  shown.text(cursor.row - 1, 1, 7) == "*Break*",
              "a break without Ctrl+C or without \"*Break*\" above the cursor");
      // A break ends the run, so the remaining bytes are not typed.
      return;
    }
  }
}

} // namespace

std::string typeLines(const std::uint8_t* data, std::size_t size) {
  try {
    typeAll(data, size);
  } catch (const Failed& failed) {
    return failed.what;
  }
  return {};
}

} // namespace colorsetup
