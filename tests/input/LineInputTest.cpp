/*
 * Tests line entry key by key, with a display in memory, a recording speaker and a scripted
 * keyboard. The keys are queued before the call, because the call runs until the line is finished
 * and reads them as it goes; a `look` in the script keeps a picture of the display at that point.
 * Afterwards a test compares the answer, the pictures, the final screen and the recorded signals.
 * Positions are 1-based, on rows of 80 columns. Tests that loop over cases share one fixture and
 * call startOver before each round.
 */
#include "input/LineInput.h"

#include "ports/RunEnded.h"
#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/SnapshotKeyboard.h"
#include "support/changedCells.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

using testing::changedCells;
using testing::MemoryDisplay;
using testing::RecordingSpeaker;
using testing::SnapshotKeyboard;

// Keys with a control code come as characters, the others by name. Some have both forms, and the
// tests below try both: 29 acts as left, 28 as right, 14 as End, 5 as Ctrl+End and 127 as Del.
constexpr Key enter = Key::character(13);
constexpr Key escape = Key::character(27);
constexpr Key backspace = Key::character(8);
constexpr Key tab = Key::character(9);
constexpr Key ctrlC = Key::character(3);
constexpr Key left = Key::named(KeyName::left);
constexpr Key right = Key::named(KeyName::right);
constexpr Key end = Key::named(KeyName::end);
constexpr Key ctrlEnd = Key::named(KeyName::ctrlEnd);
constexpr Key insert = Key::named(KeyName::insert);
constexpr Key del = Key::named(KeyName::del);

// One beep is a single signal made of two tones, so the size of `speaker.signals` is the number of
// beeps.
std::vector<Tone> beep() {
  return {{1000, 1}, {500, 1}};
}

// Letters a to z over and over, so that a shifted character shows.
std::string sample(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += static_cast<char>('a' + i % 26);
  }
  return text;
}

class LineInputTest : public ::testing::Test {
protected:
  MemoryDisplay display;
  RecordingSpeaker speaker;
  // The members are built in the order they are declared, and each takes references to ones above
  // it, so the order must stay.
  TextScreen screen{display, speaker};
  // The screen as it stands, presented or not.
  [[nodiscard]] testing::ScreenPicture model() const { return testing::ScreenPicture(screen.view()); }
  // Takes its pictures from the display, so they show what has been presented, whereas model()
  // reads the screen itself.
  SnapshotKeyboard keys{display};
  LineInput input{screen, keys, speaker};

  // The number entry's form: a single blank at row 21, column 60, so that the
  // typed text starts in column 61.
  std::string askNumber() { return askAt(21, 60, " "); }
  // The prompt starts at the given position. With an empty prompt the typed text itself starts
  // there.
  std::string askAt(int row, int column, std::string_view prompt = "") {
    screen.locate(row, column);
    return input.inputLine(prompt, PromptEnd::asGiven);
  }
  // Returns the keyboard so that the script can go on in the same chain; with 0 times it adds
  // nothing.
  SnapshotKeyboard& pressTimes(Key key, int times) {
    for (int i = 0; i < times; ++i) {
      keys.press(key);
    }
    return keys;
  }
  // Throws, and so fails the test, when the script took fewer pictures than the test expects.
  [[nodiscard]] const MemoryDisplay& look(std::size_t index) const { return keys.snapshots.at(index); }
  // Queued keys are not cleared, so each round must use up its own script, down to the final
  // Enter.
  void startOver() {
    keys.snapshots.clear();
    speaker.signals.clear();
    screen.clearScreen();
  }
};

TEST_F(LineInputTest, PromptIsWrittenAtTheCursorAndTheAnswerTypedAfterIt) {
  screen.setColor(14, 1);
  keys.line("42");
  EXPECT_EQ(askNumber(), "42");
  EXPECT_EQ(model().text(21, 60, 4), " 42 ");
  // Attribute 30 is foreground 14 plus 16 times background 1. The columns cover the prompt's blank
  // and both digits, so prompt and typed text take the same colour.
  for (int column = 60; column <= 62; ++column) {
    EXPECT_EQ(model().cell(21, column).attribute, 30) << column;
  }
  EXPECT_EQ(model().cursor(), (CursorState{{22, 1}, false, false}));
  EXPECT_TRUE(speaker.signals.empty());
}

// The prompt has 39 characters and "? " adds two, so the answer stands 41 columns after the start,
// in column 46. The question mark inside the prompt does not replace the added one.
TEST_F(LineInputTest, QuestionMarkFollowsThePromptWithABlank) {
  const std::string_view prompt = "Do you wish to continue or quit? (C/Q) ";
  screen.locate(3, 5);
  keys.line("Q");
  EXPECT_EQ(input.inputLine(prompt, PromptEnd::questionMark), "Q");
  EXPECT_EQ(model().text(3, 5, 42), std::string(prompt) + "? Q");
  EXPECT_EQ(model().cell(3, 5 + 41).code, 'Q');
}

// "Strike" fills columns 75 to 80 exactly; the eight characters of " any key" follow in the next
// row, which puts the answer in column 9.
TEST_F(LineInputTest, LongPromptContinuesInColumnOneOfTheNextRow) {
  keys.line("x");
  EXPECT_EQ(askAt(4, 75, "Strike any key"), "x");
  EXPECT_EQ(model().text(4, 75, 6), "Strike");
  EXPECT_EQ(model().text(5, 1, 9), " any keyx");
}

// The last field of CursorState is the insert shape. The insert key changes the shape and leaves
// the position at column 62.
TEST_F(LineInputTest, CursorIsShownOnlyWhileWaitingInTheShapeOfTheMode) {
  keys.look().type("a").look().press(insert).look().type("b").look().line("");
  askNumber();
  EXPECT_EQ(look(0).cursor(), (CursorState{{21, 61}, true, false}));
  EXPECT_EQ(look(1).cursor(), (CursorState{{21, 62}, true, false}));
  EXPECT_EQ(look(2).cursor(), (CursorState{{21, 62}, true, true}));
  EXPECT_EQ(look(3).cursor(), (CursorState{{21, 63}, true, true}));
  EXPECT_FALSE(model().cursor().visible);
}

// The field is empty, so there is nothing to erase and nowhere to move. Comparing the whole grid
// also shows that the prompt and the cells around it stay as they were.
TEST_F(LineInputTest, EditingKeysAtTheFieldStartDoNothingAndDoNotBeep) {
  for (const Key key : {escape, backspace, left, Key::character(29), del, Key::character(127), right, end}) {
    startOver();
    keys.look().press(key).look().press(enter);
    EXPECT_EQ(askNumber(), "");
    EXPECT_TRUE(changedCells(look(0).grid(), look(1).grid()).empty()) << int(key.name) << '/' << int(key.code);
    EXPECT_EQ(look(1).cursor().position, (ScreenPosition{21, 61}));
    EXPECT_TRUE(speaker.signals.empty());
  }
}

TEST_F(LineInputTest, RefusedKeysBeepAndChangeNothingElse) {
  for (const Key key : {Key::named(KeyName::home), Key::named(KeyName::ctrlHome), Key::named(KeyName::up),
                        Key::named(KeyName::down), Key::named(KeyName::ctrlLeft), Key::named(KeyName::ctrlRight),
                        Key::named(KeyName::refused), Key::character(2), Key::character(6), Key::character(10),
                        Key::character(11), Key::character(12), Key::character(30), Key::character(31)}) {
    startOver();
    // Two lefts put the cursor on 'b' with insert mode on. An X that lands before the 'b' without
    // replacing it proves that the refused key changed neither the position nor the mode.
    keys.type("abc").press(left).press(left).press(insert).look().press(key).look().line("X");
    EXPECT_EQ(askNumber(), "aXbc") << "insert mode kept";
    EXPECT_TRUE(changedCells(look(0).grid(), look(1).grid()).empty()) << int(key.name) << '/' << int(key.code);
    EXPECT_EQ(look(1).cursor(), look(0).cursor());
    EXPECT_EQ(speaker.signals, std::vector<std::vector<Tone>>{beep()});
  }
}

TEST_F(LineInputTest, InsertModeIsSwitchedOffOnlyByMovingAndErasingKeys) {
  struct Case {
    Key key;
    bool stillInserting = false;
  };
  for (const auto& c :
       {Case{left, false}, Case{Key::character(29), false}, Case{right, false}, Case{Key::character(28), false},
        Case{end, false}, Case{Key::character(14), false}, Case{ctrlEnd, false}, Case{Key::character(5), false},
        Case{escape, false}, Case{backspace, true}, Case{del, true}, Case{Key::character(127), true}, Case{tab, true},
        Case{Key::character('z'), true}, Case{Key::named(KeyName::home), true}}) {
    startOver();
    // The cursor stands on 'c', with text on both sides, so that moving and erasing keys have
    // something to act on. Backspace and Del keep insert mode although they erase; Esc and
    // Ctrl+End end it.
    keys.type("abcd").press(left).press(left).press(insert).press(c.key).look().press(enter);
    askNumber();
    EXPECT_EQ(look(0).cursor().insertShape, c.stillInserting) << int(c.key.name) << '/' << int(c.key.code);
  }
}

// End then shows where the text end went.
TEST_F(LineInputTest, DeletingMovesTheRestBackAndBlanksTheFormerLastCell) {
  struct Case {
    Key key;
    int lefts;
    std::string_view shown; // columns 61 to 65
    int cursorColumn;
    std::string_view answer;
  };
  // With one left, backspace stands on 'd' in column 64 and removes the 'c' before it: 'd' moves
  // to column 63 and the cursor with it. Del without any left stands behind the text and finds
  // nothing to remove.
  for (const auto& c : {Case{del, 2, "abd  ", 63, "abdZ"}, Case{Key::character(127), 2, "abd  ", 63, "abdZ"},
                        Case{del, 4, "bcd  ", 61, "bcdZ"}, Case{backspace, 1, "abd  ", 63, "abdZ"},
                        Case{backspace, 0, "abc  ", 64, "abcZ"}, Case{del, 0, "abcd ", 65, "abcdZ"}}) {
    startOver();
    keys.type("abcd");
    pressTimes(left, c.lefts).press(c.key).look().press(end).line("Z");
    EXPECT_EQ(askNumber(), c.answer) << int(c.key.code) << " after " << c.lefts;
    EXPECT_EQ(look(0).text(21, 61, 5), c.shown);
    EXPECT_EQ(look(0).cursor().position, (ScreenPosition{21, c.cursorColumn}));
    EXPECT_EQ(model().text(21, 61, 6), std::string(c.answer) + std::string(6 - c.answer.size(), ' '));
    EXPECT_TRUE(speaker.signals.empty());
  }
}

// Each inserted character moves the cursor along: from 'c' in column 63, X and Y bring it to
// column 65, still on 'c'.
TEST_F(LineInputTest, InsertModeInsertsInTheMiddleAndTheNextCallOverwritesAgain) {
  keys.type("abcd").press(left).press(left).press(insert).type("XY").look().press(enter);
  EXPECT_EQ(askNumber(), "abXYcd");
  EXPECT_EQ(look(0).text(21, 61, 6), "abXYcd");
  EXPECT_EQ(look(0).cursor().position, (ScreenPosition{21, 65}));

  // The first call ended with insert mode on. The overwrite cursor at the start of this one shows
  // that the mode does not outlive a call.
  startOver();
  keys.look().line("ok");
  EXPECT_EQ(askNumber(), "ok");
  EXPECT_EQ(look(0).cursor(), (CursorState{{21, 61}, true, false}));
}

TEST_F(LineInputTest, CtrlEndErasesFromTheCursorAndEndsTheLineThere) {
  for (const Key key : {ctrlEnd, Key::character(5)}) {
    startOver();
    keys.type("abcdef");
    // Going left and then to the end tests the stored length and not just the picture: had the
    // line kept its six characters, Z would not follow directly after "abc".
    pressTimes(left, 3).press(key).look().press(left).press(end).line("Z");
    EXPECT_EQ(askNumber(), "abcZ");
    EXPECT_EQ(look(0).text(21, 61, 6), "abc   ");
    EXPECT_EQ(look(0).cursor().position, (ScreenPosition{21, 64}));
  }
}

TEST_F(LineInputTest, EndAndRightMoveTowardsTheTextEnd) {
  struct Case {
    Key key;
    std::string_view typedAfter;
    std::string_view answer;
  };
  // After three lefts the cursor is on 'a'. End goes behind the 'c', so the next letter is
  // appended; right goes to 'b', which X then overwrites.
  for (const auto& c : {Case{end, "d", "abcd"}, Case{Key::character(14), "d", "abcd"}, Case{right, "X", "aXc"},
                        Case{Key::character(28), "X", "aXc"}}) {
    startOver();
    keys.type("abc");
    pressTimes(left, 3).press(c.key).line(c.typedAfter);
    EXPECT_EQ(askNumber(), c.answer);
  }
}

TEST_F(LineInputTest, TabTypesBlanksUpToTheNextMultipleOfEight) {
  struct Case {
    int fromColumn = 0;
    std::size_t blanks = 0;
    ScreenPosition after;
  };
  // From column 61 three blanks lead to column 64. From column 8, already a multiple, a full eight
  // follow. From column 80 the first blank ends the row and seven more lead to column 8 of the
  // next.
  for (const auto& c : {Case{61, 3, {10, 64}}, Case{8, 8, {10, 16}}, Case{64, 8, {10, 72}}, Case{2, 6, {10, 8}},
                        Case{80, 8, {11, 8}}}) {
    startOver();
    keys.type("q").press(tab).look().line("x");
    // The 'q' takes the column before, so that the tab starts in `fromColumn` and the blanks are
    // not at the start of the answer.
    EXPECT_EQ(askAt(10, c.fromColumn - 1), "q" + std::string(c.blanks, ' ') + "x") << "from column " << c.fromColumn;
    EXPECT_EQ(look(0).cursor().position, c.after) << "from column " << c.fromColumn;
    EXPECT_EQ(model().cell(c.after.row, c.after.column).code, 'x');
  }
}

TEST_F(LineInputTest, TabInInsertModeInsertsItsBlanks) {
  keys.type("ab").press(left).press(left).press(insert).press(tab).look().press(enter);
  // The three inserted blanks are on the screen but not in the answer, which comes without its
  // leading blanks.
  EXPECT_EQ(askNumber(), "ab");
  EXPECT_EQ(look(0).text(21, 61, 6), "   ab ");
  EXPECT_EQ(look(0).cursor().position, (ScreenPosition{21, 64}));
}

// From row 1, column 1 the line's n-th character stands in column n mod 80.
TEST_F(LineInputTest, TabIsRefusedWhenItsBlanksWouldBringTheLineTo255) {
  struct Case {
    std::size_t typed;
    std::size_t blanks; // 0 when refused
  };
  // After 240 characters the cursor is in column 1, and 7 blanks make 247. After 247 it is in
  // column 8, and a full 8 would make 255; after 248 it is in column 9, and 7 would make 255 too.
  // Both are refused, yet the 'x' still fits.
  for (const auto& c : {Case{240, 7}, Case{246, 1}, Case{247, 0}, Case{248, 0}}) {
    startOver();
    keys.type(sample(c.typed)).press(tab).line("x");
    EXPECT_EQ(askAt(1, 1), sample(c.typed) + std::string(c.blanks, ' ') + "x") << c.typed << " typed";
    EXPECT_EQ(speaker.signals.size(), c.blanks == 0 ? 1U : 0U) << c.typed << " typed";
  }
}

// The 255 characters fill three rows and 15 columns, so the cursor waits in row 4, column 16.
// Inserting is refused as well, even with the cursor inside the text. The second left ends insert
// mode, so '=' overwrites the character at index 253 and the length stays 255.
TEST_F(LineInputTest, FullLineRefusesMoreCharactersWithTheBeep) {
  const std::string full = sample(255);
  keys.type(full).look().type("!").look().press(left).press(insert).look().type("?").look();
  keys.press(left).type("=").press(enter);
  std::string expected = full;
  expected[253] = '=';
  EXPECT_EQ(askAt(1, 1), expected);
  EXPECT_EQ(look(0).cursor().position, (ScreenPosition{4, 16}));
  EXPECT_EQ(speaker.signals, (std::vector<std::vector<Tone>>{beep(), beep()}));
  // Pictures 0 and 1 enclose the refused '!', pictures 2 and 3 the refused '?'.
  for (const std::size_t refused : {0U, 2U}) {
    EXPECT_TRUE(changedCells(look(refused).grid(), look(refused + 1).grid()).empty()) << refused;
    EXPECT_EQ(look(refused).cursor(), look(refused + 1).cursor()) << refused;
  }
}

// Ctrl+PageDown enters code 1. The codes 130 and 255 must come through as single bytes, unchanged.
TEST_F(LineInputTest, TypedCodesShowTheirGlyphsAndStayInTheAnswer) {
  keys.press(Key::character(7)).press(Key::named(KeyName::ctrlPageDown)).press(Key::character(26));
  keys.press(Key::character(130)).press(Key::character(255)).press(enter);
  EXPECT_EQ(askNumber(), "\x07\x01\x1a\x82\xff");
  EXPECT_EQ(model().text(21, 61, 5), "\x07\x01\x1a\x82\xff");
  EXPECT_TRUE(speaker.signals.empty());
}

TEST_F(LineInputTest, TextWrapsPastColumn80AndLeftAndRightFollowIt) {
  keys.type("abcdefgh");
  // The letters 'a' to 'e' fill columns 76 to 80. Four lefts from behind 'h' cross back over the
  // row's edge to 'e', and typing X there moves the cursor to the next row again.
  pressTimes(left, 4).look().type("X").look().press(right).line("Y");
  EXPECT_EQ(askAt(10, 75, ">"), "abcdXfYh");
  EXPECT_EQ(model().text(10, 76, 5), "abcdX");
  EXPECT_EQ(model().text(11, 1, 3), "fYh");
  EXPECT_EQ(look(0).cursor().position, (ScreenPosition{10, 80}));
  EXPECT_EQ(look(1).cursor().position, (ScreenPosition{11, 1}));
}

TEST_F(LineInputTest, EscAfterAScrollBlanksExactlyTheTypedText) {
  for (int row = 1; row <= screenRows; ++row) {
    screen.locate(row, 1);
    // Each row gets a letter of its own, A for row 1 to Y for row 25, so that a scroll shows in
    // which letter stands where.
    screen.printText(std::string(79, static_cast<char>('A' + row - 1)));
  }
  keys.type(sample(100)).look().press(escape).look().line("ok");
  // Ten characters fit beside the prompt in row 23, eighty fill row 24, and the last ten need a
  // further row. Row 25 takes no part, so everything above it moves up by one and the prompt ends
  // up in row 22.
  EXPECT_EQ(askAt(23, 70, ">"), "ok");

  const auto& typed = look(0);
  EXPECT_EQ(typed.text(1, 1, 3), "BBB") << "rows 1 to 24 scrolled";
  EXPECT_EQ(typed.text(25, 1, 3), "YYY") << "row 25 stays";
  EXPECT_EQ(typed.text(22, 70, 11), ">" + sample(10));
  EXPECT_EQ(typed.row(23), sample(90).substr(10));
  EXPECT_EQ(typed.text(24, 1, 11), sample(100).substr(90) + " ");

  const auto& erased = look(1);
  std::vector<ScreenPosition> typedCells;
  typedCells.reserve(100);
  for (int i = 0; i < 100; ++i) {
    // Character 0 is in row 22, column 71; character 10 in row 23, column 1; character 99 in row
    // 24, column 10.
    typedCells.push_back({22 + (70 + i) / 80, (70 + i) % 80 + 1});
  }
  // Equality works in both directions: every typed cell was blanked, and neither the prompt nor
  // the rows around it were touched.
  EXPECT_EQ(changedCells(typed.grid(), erased.grid()), typedCells);
  for (const auto position : typedCells) {
    EXPECT_EQ(erased.cell(position.row, position.column).code, ' ');
  }
  EXPECT_EQ(erased.cursor().position, (ScreenPosition{22, 71}));
  EXPECT_EQ(model().text(22, 70, 4), ">ok ");
  EXPECT_EQ(model().cursor().position, (ScreenPosition{23, 1}));
}

TEST_F(LineInputTest, InsertionThatScrollsReturnsTheCursorToItsCharacter) {
  const std::string typed = sample(79);
  keys.type(typed);
  pressTimes(left, 9).press(insert).type("X").look().press(end).type("E").look().press(enter);
  EXPECT_EQ(askAt(24, 1), typed.substr(0, 70) + "X" + typed.substr(70) + "E");
  EXPECT_EQ(look(0).row(23), typed.substr(0, 70) + "X" + typed.substr(70));
  EXPECT_EQ(look(0).cursor().position, (ScreenPosition{23, 72}));
  EXPECT_EQ(look(1).cell(24, 1).code, 'E');
  EXPECT_EQ(look(1).cursor().position, (ScreenPosition{24, 2}));
}

// Thirty lefts bring the cursor from row 6 back to row 5, column 71. Enter then goes to the row
// below the cursor, although the line's own text continues in it.
TEST_F(LineInputTest, EnterTakesTheWholeLineAndEndsTheCursorsRow) {
  keys.type(sample(100));
  pressTimes(left, 30).press(enter);
  EXPECT_EQ(askAt(5, 1), sample(100));
  EXPECT_EQ(model().cursor(), (CursorState{{6, 1}, false, false}));
}

TEST_F(LineInputTest, UnacceptableLineIsAnsweredWithRedoAndThePromptInColumnOne) {
  // The comma makes the first line unacceptable, the text after the closing quote the second. Each
  // attempt uses one row and its message another, so the third prompt stands in row 23.
  keys.line("1,2").line("\"a\" b").line("c");
  screen.locate(19, 30);
  EXPECT_EQ(input.inputLine("Go on", PromptEnd::questionMark), "c");
  EXPECT_EQ(model().text(19, 30, 11), "Go on? 1,2 ");
  EXPECT_EQ(model().text(20, 1, 17), "?Redo from start ");
  EXPECT_EQ(model().text(21, 1, 13), "Go on? \"a\" b ");
  EXPECT_EQ(model().text(22, 1, 17), "?Redo from start ");
  EXPECT_EQ(model().text(23, 1, 9), "Go on? c ");
  EXPECT_EQ(model().cursor().position, (ScreenPosition{24, 1}));
}

// The break leaves by an exception and gives no answer. What was typed stays on the screen, and
// the keys queued after Ctrl+C must still be waiting.
TEST_F(LineInputTest, BreakEndsTheLineAndWritesBreakOnARowOfItsOwn) {
  keys.type("ab").press(ctrlC).line("never read");
  EXPECT_THROW(askNumber(), RunEnded);
  EXPECT_EQ(model().text(21, 60, 4), " ab ");
  EXPECT_EQ(model().row(22), "*Break*" + std::string(73, ' '));
  EXPECT_EQ(model().cursor().position, (ScreenPosition{23, 1}));
  EXPECT_FALSE(keys.empty()) << "nothing read after the break";
}

} // namespace
} // namespace colorsetup
