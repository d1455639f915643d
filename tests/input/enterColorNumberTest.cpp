#include "input/enterColorNumber.h"

#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/SnapshotKeyboard.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace colorsetup {
namespace {

using testing::MemoryDisplay;
using testing::RecordingSpeaker;
using testing::SnapshotKeyboard;

constexpr ColorNumberKind cell = ColorNumberKind::cellAttribute;
constexpr ColorNumberKind border = ColorNumberKind::borderColor;
constexpr std::string_view question = "Choose the Protected Data Cell Color     ";
// What an earlier attempt might have left on row 23, columns 16 to 48.
constexpr std::string_view leftover = "################################|";

// The 32 cells of the message line as a message leaves them.
std::string padded(std::string_view message) {
  std::string text(message);
  text.resize(32, ' ');
  return text;
}

class EnterColorNumberTest : public ::testing::Test {
protected:
  // The question as the cycle writes it, and something on the message line
  // that only the entry's own erasure may remove.
  void SetUp() override {
    screen.setColor(7, 0);
    screen.locate(21, 16);
    screen.printLine(question);
    screen.locate(23, 16);
    screen.printText(leftover);
  }

  MemoryDisplay display;
  RecordingSpeaker speaker;
  TextScreen screen{display, speaker};
  // The screen as it stands, presented or not.
  [[nodiscard]] testing::ScreenPicture model() const { return testing::ScreenPicture(screen.view()); }
  SnapshotKeyboard keyboard{display};
  LineInput input{screen, keyboard, speaker};
};

// An empty answer gives no number: the caller keeps the value in force.
TEST_F(EnterColorNumberTest, AcceptedAnswersGiveTheirNumberOrNone) {
  struct Case {
    std::string typed;
    std::optional<int> number;
    ColorNumberKind kind;
  };
  const Case cases[] = {
      {"", std::nullopt, cell},
      {"     ", std::nullopt, cell},
      {"\"\"", std::nullopt, border},
      {"  42  ", 42, cell},
      {"007", 7, cell},
      {"0", 0, border},
      {"\"12\"", 12, cell},
      {"127", 127, cell},
      {"15", 15, border},
      {std::string(254, '0') + "7", 7, cell},
      {std::string(254, '0') + "9", 9, border},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    keyboard.line(c.typed);
    EXPECT_EQ(enterColorNumber(screen, input, c.kind), c.number);
    EXPECT_TRUE(keyboard.empty()) << "asked again";
  }
  EXPECT_TRUE(speaker.signals.empty());
}

// Each refused answer is followed by an empty one, which ends the entry; the
// screen is looked at while the entry waits for that second answer.
TEST_F(EnterColorNumberTest, RefusedAnswersShowTheirMessageAndAskAgain) {
  const std::string numbersOnly = "Pick numbers only";
  const std::string upTo127 = "Pick a number between 0 and 127";
  const std::string upTo15 = "Pick a number between 0 and 15";
  struct Case {
    std::string typed;
    ColorNumberKind kind;
    std::string message;
  };
  const Case cases[] = {
      {"\" 1\"", cell, numbersOnly},
      {"-1", cell, numbersOnly},
      {"+1", cell, numbersOnly},
      {"1.5", cell, numbersOnly},
      {"1 2", border, numbersOnly},
      {"a", cell, numbersOnly},
      {"12a", cell, numbersOnly},
      {"9\xe9", cell, numbersOnly},
      {"128", cell, upTo127},
      {"16", border, upTo15},
      {"127", border, upTo15},
      {"4294967297", cell, upTo127},           // 2 to the 32 plus 1
      {"18446744073709551623", cell, upTo127}, // 2 to the 64 plus 7
      {"1" + std::string(254, '0'), cell, upTo127},
      {std::string(255, '9'), cell, upTo127},
      {std::string(255, '9'), border, upTo15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    keyboard.snapshots.clear();
    keyboard.line(c.typed).look().line("");
    EXPECT_EQ(enterColorNumber(screen, input, c.kind), std::nullopt);
    EXPECT_TRUE(keyboard.empty());
    ASSERT_EQ(keyboard.snapshots.size(), 1U);
    const MemoryDisplay& asked = keyboard.snapshots.front();
    EXPECT_EQ(asked.text(23, 16, 32), padded(c.message));
    EXPECT_EQ(asked.cursor(), (CursorState{{21, 61}, true, false}));
  }
}

TEST_F(EnterColorNumberTest, AnAcceptedAnswerErasesThePromptAndTheMessageLine) {
  keyboard.line("  42  ");
  enterColorNumber(screen, input, cell);
  EXPECT_EQ(model().text(21, 16, 41), question);
  EXPECT_EQ(model().text(21, 60, 4), "    ");
  EXPECT_EQ(model().text(23, 16, 33), padded("") + "|");
  EXPECT_EQ(model().cursor(), (CursorState{{24, 1}, false, false}));
}

TEST_F(EnterColorNumberTest, AnEmptyAnswerErasesNothing) {
  keyboard.line("   ");
  enterColorNumber(screen, input, cell);
  EXPECT_EQ(model().text(21, 16, 45), std::string(question) + "    ");
  EXPECT_EQ(model().text(23, 16, 33), leftover);
  EXPECT_EQ(model().cursor(), (CursorState{{22, 1}, false, false}));
}

// A short message after a long one shows alone, and the fourth and later
// characters of an answer stay beside the prompt until typed over.
TEST_F(EnterColorNumberTest, EachAttemptStartsFromErasedPlaces) {
  keyboard.line("12345").look().line("x").look().line("");
  enterColorNumber(screen, input, cell);
  ASSERT_EQ(keyboard.snapshots.size(), 2U);
  EXPECT_EQ(keyboard.snapshots[0].text(23, 16, 33), padded("Pick a number between 0 and 127") + "|");
  EXPECT_EQ(keyboard.snapshots[0].text(21, 60, 6), "    45");
  EXPECT_EQ(keyboard.snapshots[1].text(23, 16, 33), padded("Pick numbers only") + "|");
  EXPECT_EQ(keyboard.snapshots[1].text(21, 60, 6), "    45");
  EXPECT_EQ(model().text(23, 16, 17), "Pick numbers only") << "the empty answer keeps the message";
}

// A comma makes the line input ask again from column 1 below; once accepted,
// the entry erases only its own two places.
TEST_F(EnterColorNumberTest, RedoFromStartLeavesTheLineInputsTexts) {
  keyboard.line("1,2").line("5");
  EXPECT_EQ(enterColorNumber(screen, input, cell), 5);
  EXPECT_EQ(model().text(21, 60, 4), "    ");
  EXPECT_EQ(model().text(22, 1, 17), "?Redo from start ");
  EXPECT_EQ(model().text(23, 1, 2), " 5");
  EXPECT_EQ(model().text(23, 16, 33), padded("") + "|");
}

TEST_F(EnterColorNumberTest, WritesInTheCallersColour) {
  screen.setColor(14, 1);
  keyboard.line("a").look().line("");
  enterColorNumber(screen, input, border);
  ASSERT_EQ(keyboard.snapshots.size(), 1U);
  EXPECT_EQ(keyboard.snapshots[0].cell(21, 60), (Cell{' ', 0x1E}));
  EXPECT_EQ(keyboard.snapshots[0].cell(21, 63), (Cell{' ', 0x1E}));
  EXPECT_EQ(keyboard.snapshots[0].cell(23, 16), (Cell{'P', 0x1E}));
  EXPECT_EQ(keyboard.snapshots[0].cell(23, 47), (Cell{' ', 0x1E}));
}

} // namespace
} // namespace colorsetup
