/*
 * Pins down the behaviour of TextScreen as a text screen of 25 rows and 80 columns: colours,
 * border, printing, wrapping, scrolling, control codes and cursor. The tests drive the screen
 * through its public calls and then read the result back as a ScreenPicture made from its view,
 * while a recording speaker shows which tones were asked for. Cursor position, current colour and
 * border carry over from one call to the next, so the order of calls within a test matters.
 */
#include "screen/TextScreen.h"

#include "ports/Failure.h"
#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"

#include <gtest/gtest.h>

namespace colorsetup {
namespace {

using testing::MemoryDisplay;
using testing::RecordingSpeaker;

class TextScreenTest : public ::testing::Test {
protected:
  MemoryDisplay display;
  RecordingSpeaker speaker;
  // Members are constructed in the order they are declared, so the display and the speaker have to
  // stand above the screen that is built from them.
  TextScreen screen{display, speaker};
  // The screen as it stands, presented or not.
  [[nodiscard]] testing::ScreenPicture model() const { return testing::ScreenPicture(screen.view()); }

  // Marks every row with its own letter in column 1, to follow scrolling.
  void markRows() {
    for (int row = 1; row <= screenRows; ++row) {
      screen.locate(row, 1);
      // Row 1 gets 'A', row 24 gets 'X' and row 25 gets 'Y'. A single letter in column 1 never
      // reaches the end of a row, so marking row 25 does not scroll the screen.
      screen.printText(std::string(1, static_cast<char>('A' + row - 1)));
    }
  }
  [[nodiscard]] ScreenPosition cursor() const { return model().cursor().position; }
};

TEST_F(TextScreenTest, StartsBlankWhiteOnBlackWithHiddenCursorAtHome) {
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      ASSERT_EQ(model().cell(row, column), (Cell{' ', 7}));
    }
  }
  EXPECT_EQ(model().cursor(), (CursorState{{1, 1}, false, false}));
  EXPECT_EQ(model().borderRegister(), 0);
}

TEST_F(TextScreenTest, AttributeOfColorPairs) {
  struct Case {
    int foreground, background, attribute;
  };
  // The attribute is the foreground's low four bits, plus 16 times the background's low three
  // bits, plus 128 when the foreground is 16 or more. So 8 on 10 gives 8 + 2 * 16 = 40, 18 on 0
  // gives 2 + 128 = 130, and 31 on 15 gives 15 + 112 + 128 = 255.
  for (const auto& c : {Case{7, 0, 7}, Case{0, 3, 48}, Case{8, 10, 40}, Case{18, 0, 130}, Case{20, 0, 132},
                        Case{15, 7, 127}, Case{31, 15, 255}}) {
    screen.setColor(c.foreground, c.background);
    screen.locate(1, 1);
    screen.printText("x");
    EXPECT_EQ(model().cell(1, 1).attribute, c.attribute) << c.foreground << " on " << c.background;
  }
}

TEST_F(TextScreenTest, HighBackgroundFlagFollowsTheCurrentBackground) {
  screen.setColor(8, 10);
  // A background above 7 adds 16 to the border register, since the cell attribute has no room for
  // its fourth bit. Border 5 then reads 5 + 16 = 21, and a background of 0 takes the 16 away
  // without touching the 5.
  EXPECT_EQ(model().borderRegister(), 16);
  screen.setBorder(0);
  EXPECT_EQ(model().borderRegister(), 16);
  screen.setBorder(5);
  EXPECT_EQ(model().borderRegister(), 21);
  screen.setColor(0, 0);
  EXPECT_EQ(model().borderRegister(), 5);
}

TEST_F(TextScreenTest, PrintLineEndingInColumn80AdvancesTwoRows) {
  screen.locate(1, 76);
  // The five characters fill columns 76 to 80, which already wraps the cursor to row 2. The line
  // end of printLine then moves it on to row 3, leaving row 2 blank.
  screen.printLine("MENU ");
  EXPECT_EQ(model().text(1, 76, 5), "MENU ");
  EXPECT_EQ(cursor(), (ScreenPosition{3, 1}));
  EXPECT_EQ(model().row(2), std::string(80, ' '));
}

TEST_F(TextScreenTest, PrintTextLongerThanTheRestOfTheRowStartsOnTheNextRow) {
  screen.locate(5, 78);
  // Only three columns are left for four characters, so the text moves down whole instead of being
  // split.
  screen.printText("abcd");
  EXPECT_EQ(model().text(5, 78, 3), "   ");
  EXPECT_EQ(model().text(6, 1, 4), "abcd");
  screen.locate(7, 1);
  // From column 1 there is no fuller row to move to, so 81 characters fill row 7 and the last one
  // wraps to row 8.
  screen.printText(std::string(81, 'z'));
  EXPECT_EQ(model().row(7), std::string(80, 'z'));
  EXPECT_EQ(model().text(8, 1, 2), "z ");
}

TEST_F(TextScreenTest, PrintSpacesCountsModulo80AndWrapsWithoutMovingFirst) {
  struct Case {
    int count;
    int blanks;
  };
  // The count is reduced modulo 80, so 85 writes 5 blanks and 80 writes none; a negative count
  // writes none either. The blanks are written in 0 on 3 over cells of attribute 7, so the
  // attribute shows where they stop.
  for (const auto& c : {Case{12, 12}, Case{80, 0}, Case{85, 5}, Case{-3, 0}, Case{0, 0}}) {
    screen.setColor(7, 0);
    screen.clearScreen();
    screen.setColor(0, 3);
    screen.locate(25, 1);
    screen.printSpaces(c.count);
    EXPECT_EQ(cursor(), (ScreenPosition{25, 1 + c.blanks})) << c.count;
    EXPECT_EQ(model().cell(25, c.blanks + 1).attribute, 7) << c.count;
    if (c.blanks > 0) {
      EXPECT_EQ(model().cell(25, c.blanks).attribute, 48) << c.count;
    }
  }
  screen.locate(3, 78);
  screen.printSpaces(5);
  EXPECT_EQ(model().cell(3, 80).attribute, 48);
  EXPECT_EQ(model().cell(4, 2).attribute, 48);
  EXPECT_EQ(cursor(), (ScreenPosition{4, 3}));
}

TEST_F(TextScreenTest, LineEndScrollsRows2To24AndLeavesRow25) {
  struct Case {
    int row;
    bool scrolls;
  };
  // A line end in row 23 just moves down. From row 24 or 25 the text of rows 2 to 24 moves up one
  // row, row 24 becomes blank and the cursor ends in row 24; row 25 keeps its 'Y' either way.
  for (const auto& c : {Case{23, false}, Case{24, true}, Case{25, true}}) {
    markRows();
    screen.locate(c.row, 10);
    EXPECT_EQ(screen.newLine(), c.scrolls) << c.row;
    EXPECT_EQ(cursor(), (ScreenPosition{24, 1})) << c.row;
    EXPECT_EQ(model().text(1, 1, 1), c.scrolls ? "B" : "A");
    EXPECT_EQ(model().text(23, 1, 1), c.scrolls ? "X" : "W");
    EXPECT_EQ(model().text(24, 1, 1), c.scrolls ? " " : "X");
    EXPECT_EQ(model().text(25, 1, 1), "Y");
  }
}

TEST_F(TextScreenTest, CharacterInTheLastCellScrolls) {
  markRows();
  screen.locate(25, 80);
  // The character is written before the scroll, and row 25 takes no part in scrolling, so '!'
  // stays in the corner while the cursor goes to row 24.
  EXPECT_TRUE(screen.putChar('!'));
  EXPECT_EQ(cursor(), (ScreenPosition{24, 1}));
  EXPECT_EQ(model().text(25, 1, 1), "Y");
  EXPECT_EQ(model().text(25, 80, 1), "!");
  EXPECT_EQ(model().text(1, 1, 1), "B");
}

TEST_F(TextScreenTest, ClearScreenUsesTheCurrentAttribute) {
  screen.setColor(18, 0);
  screen.locate(10, 10);
  screen.clearScreen();
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      ASSERT_EQ(model().cell(row, column), (Cell{' ', 130}));
    }
  }
  EXPECT_EQ(cursor(), (ScreenPosition{1, 1}));
}

TEST_F(TextScreenTest, ControlCodesOfPutCharAndTheirGlyphsOfPutGlyph) {
  screen.locate(2, 5);
  screen.putChar(7);
  ASSERT_EQ(speaker.signals.size(), 1U);
  EXPECT_EQ(speaker.signals[0], (std::vector<Tone>{{800, 4}}));
  EXPECT_EQ(cursor(), (ScreenPosition{2, 5}));
  // Codes 28 and 29 move the cursor right and left, and 13 and 10 both end the line. None of them
  // writes a cell, which is why row 2 must still be blank below.
  screen.putChar(28);
  EXPECT_EQ(cursor(), (ScreenPosition{2, 6}));
  screen.putChar(29);
  screen.putChar(29);
  EXPECT_EQ(cursor(), (ScreenPosition{2, 4}));
  screen.putChar(13);
  EXPECT_EQ(cursor(), (ScreenPosition{3, 1}));
  screen.putChar(10);
  EXPECT_EQ(cursor(), (ScreenPosition{4, 1}));
  EXPECT_EQ(model().row(2), std::string(80, ' '));
  screen.putChar(1);
  // putGlyph stores 7 and 12 as characters where putChar would sound the speaker or clear the
  // screen.
  screen.putGlyph(7);
  screen.putGlyph(12);
  EXPECT_EQ(model().text(4, 1, 3), "\x01\x07\x0c");
  EXPECT_EQ(speaker.signals.size(), 1U);
  screen.putChar(12);
  EXPECT_EQ(model().row(4), std::string(80, ' '));
  EXPECT_EQ(cursor(), (ScreenPosition{1, 1}));
}

TEST_F(TextScreenTest, CursorLeftWrapsToTheRowAboveButNotBeyondHome) {
  screen.locate(3, 1);
  screen.cursorLeft();
  EXPECT_EQ(cursor(), (ScreenPosition{2, 80}));
  screen.locate(1, 1);
  screen.cursorLeft();
  EXPECT_EQ(cursor(), (ScreenPosition{1, 1}));
  screen.locate(5, 80);
  EXPECT_FALSE(screen.cursorRight());
  EXPECT_EQ(cursor(), (ScreenPosition{6, 1}));
}

TEST_F(TextScreenTest, LocateKeepsOmittedValuesAndSetsVisibility) {
  screen.locate(4, 9);
  screen.printLine("");
  // The empty printLine has moved the cursor to row 5, so the omitted row must come from the
  // current position, not from the last locate.
  screen.locate(std::nullopt, 16);
  EXPECT_EQ(cursor(), (ScreenPosition{5, 16}));
  screen.locate(7, std::nullopt, 1);
  EXPECT_EQ(model().cursor(), (CursorState{{7, 16}, true, false}));
  screen.locate(24, 25, 0);
  EXPECT_EQ(model().cursor(), (CursorState{{24, 25}, false, false}));
}

TEST_F(TextScreenTest, OutOfRangeValuesAreIllegalFunctionCallsAndChangeNothing) {
  screen.setColor(2, 1);
  screen.locate(3, 4);
  const auto illegal = [this](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "no failure raised";
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "Illegal function call");
    }
  };
  illegal([&] { screen.locate(26, 1); });
  illegal([&] { screen.locate(1, 81); });
  illegal([&] { screen.locate(0, 1); });
  illegal([&] { screen.locate(1, 0); });
  illegal([&] { screen.setColor(32, 0); });
  illegal([&] { screen.setColor(0, 16); });
  illegal([&] { screen.setColor(-1, 0); });
  illegal([&] { screen.setBorder(16); });
  EXPECT_EQ(cursor(), (ScreenPosition{3, 4}));
  // The print shows that the colour survived too: 2 on 1 is 2 + 16 = 18. A call with one valid and
  // one invalid argument must not apply the valid one.
  screen.printText("x");
  EXPECT_EQ(model().cell(3, 4), (Cell{'x', 18}));
  EXPECT_EQ(model().borderRegister(), 0);
}

TEST_F(TextScreenTest, InsertShapeShowsWhenTheCursorIsShown) {
  screen.setInsertCursor(true);
  EXPECT_FALSE(model().cursor().visible);
  screen.setCursorVisible(true);
  EXPECT_EQ(model().cursor(), (CursorState{{1, 1}, true, true}));
}

} // namespace
} // namespace colorsetup
