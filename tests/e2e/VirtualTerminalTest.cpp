/*
 * Each test feeds escape sequences to a VirtualTerminal and compares what its accessors then
 * report with values worked out by hand. The feeds change cells, cursor and modes; the screen is
 * read back as cells, rows or found text, while bytes meant for the program come from pressKey and
 * takeReplies. Rows and columns count from 1, and later checks in a test build on the state that
 * earlier feeds left.
 */
#include "VirtualTerminal.h"

#include <gtest/gtest.h>

namespace colorsetup {
namespace {

using testing::CursorShape;
using testing::foreignColor;
using testing::ScreenArea;
using testing::ScreenCell;
using testing::terminalDefaultColor;
using testing::VirtualTerminal;

struct ColorCase {
  const char* sequence = "";
  ScreenCell expected;
};

// How the renderer's possible colour sequences read back in the PC's numbering.
TEST(VirtualTerminalTest, ReadsColoursBackInThePcNumbering) {
  // The PC numbering swaps the lowest and the third bit of the ANSI number: ANSI 3 (011) reads
  // back as 6 (110), and bright ANSI 9 as 12. In the last case reverse video only sets a flag; the
  // colours stay 2 on 0, unswapped.
  const ColorCase cases[] = {
      {"\x1b[31;44m", {U'X', 4, 1}},                                        // ANSI red on blue
      {"\x1b[33;46m", {U'X', 6, 3}},                                        // ANSI yellow is PC brown, cyan is cyan
      {"\x1b[91;104m", {U'X', 12, 9}},                                      // bright forms
      {"\x1b[38;5;11;48;5;0m", {U'X', 14, 0}},                              // 256-colour indices below 16
      {"\x1b[38;5;3m\x1b[48;5;5m", {U'X', 6, 5}},                           //
      {"\x1b[38;2;170;85;0;48;2;0;0;170m", {U'X', 6, 1}},                   // the exact palette
      {"\x1b[38;2;255;255;85;48;2;85;85;85m", {U'X', 14, 8}},               //
      {"\x1b[38;2;170;86;0;48;5;200m", {U'X', foreignColor, foreignColor}}, // near but not the palette
      {"\x1b[31m\x1b[39;49m", {U'X', terminalDefaultColor, terminalDefaultColor}},
      {"\x1b[32;40;5;1;7m", {U'X', 2, 0, true, true, true}},
  };
  for (const auto& [sequence, expected] : cases) {
    VirtualTerminal terminal(3, 10);
    terminal.feed(sequence);
    terminal.feed("X");
    // The message starts after the escape byte, so that printing it does not set the colours of
    // the tester's own terminal. This needs a sequence that is not empty.
    EXPECT_EQ(terminal.cell(1, 1), expected) << "after " << sequence + 1;
  }
}

TEST(VirtualTerminalTest, ErasedCellsKeepTheColoursTheyWereErasedIn) {
  VirtualTerminal terminal(3, 10);
  EXPECT_EQ(terminal.cell(2, 5), (ScreenCell{U' ', terminalDefaultColor, terminalDefaultColor}));
  // An erase fills with the current colours and blinking, not with the defaults: 32 and 40 give 2
  // on 0, and 5 gives the flag.
  terminal.feed("\x1b[32;40;5m\x1b[2J");
  EXPECT_EQ(terminal.cell(2, 5), (ScreenCell{U' ', 2, 0, true}));
}

TEST(VirtualTerminalTest, FindsTextAndReadsRowsAsUtf8) {
  VirtualTerminal terminal(4, 20);
  terminal.feed("\x1b[3;6H\u263a ready\u2302");
  EXPECT_EQ(terminal.rowText(3), "     \u263a ready\u2302       ");
  // Columns count cells, not bytes: the glyph at column 6 takes three bytes in UTF-8, yet the word
  // after the blank starts at column 8.
  EXPECT_EQ(terminal.find("ready\u2302"), (ScreenPosition{3, 8}));
  EXPECT_EQ(terminal.find("\u263a r"), (ScreenPosition{3, 6}));
  EXPECT_EQ(terminal.find("steady"), std::nullopt);
  // Only six cells are left from column 15 to 20, so the text breaks after "wrappe" and find has
  // to match across the end of the row.
  terminal.feed("\x1b[1;15Hwrapped text");
  EXPECT_EQ(terminal.find("wrapped text"), (ScreenPosition{1, 15}));
  EXPECT_EQ(terminal.cell(3, 6).glyph, U'\u263a');
  EXPECT_EQ(terminal.screenText(), "              wrappe\nd text\n     \u263a ready\u2302\n\n");
}

TEST(VirtualTerminalTest, NamesTheCellsThatFailACheck) {
  VirtualTerminal terminal(3, 10);
  terminal.feed("\x1b[2;4H\x1b[31mA\x1b[1;10H\x1b[32mB");
  const auto blank = [](const ScreenCell& cell) { return cell.glyph == U' '; };
  EXPECT_EQ(terminal.cellsNotMatching({1, 1, 3, 10}, blank), "row 1 column 10: 'B' 2 on default\n"
                                                             "row 2 column 4: 'A' 4 on default\n");
  EXPECT_EQ(terminal.cellsNotMatching({2, 5, 3, 10}, blank), "");

  // Sixteen glyphs fill row 1 and six cells of row 2, covering A and B; five failures are spelled
  // out and the other 11 only counted.
  terminal.feed("\x1b[H\x1b[33mxxxxxxxxxxxxxxxx");
  EXPECT_EQ(terminal.cellsNotMatching(ScreenArea{1, 1, 3, 10}, blank), "row 1 column 1: 'x' 6 on default\n"
                                                                       "row 1 column 2: 'x' 6 on default\n"
                                                                       "row 1 column 3: 'x' 6 on default\n"
                                                                       "row 1 column 4: 'x' 6 on default\n"
                                                                       "row 1 column 5: 'x' 6 on default\n"
                                                                       "... 11 more\n");
}

TEST(VirtualTerminalTest, FollowsTheCursor) {
  VirtualTerminal terminal(5, 20);
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorShape(), CursorShape::block);
  EXPECT_TRUE(terminal.cursorBlinks());

  terminal.feed("\x1b[3;7H\x1b[?25l\x1b[4 q");
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{3, 7}));
  EXPECT_FALSE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorShape(), CursorShape::underline);
  EXPECT_FALSE(terminal.cursorBlinks());

  terminal.feed("\x1b[?25h\x1b[0 q");
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorShape(), CursorShape::block);
  EXPECT_TRUE(terminal.cursorBlinks());

  // The Linux console's cursor types, as its civis, cvvis and cnorm set them.
  EXPECT_EQ(terminal.consoleCursorType(), 0);
  terminal.feed("\x1b[?25l\x1b[?1c");
  EXPECT_EQ(terminal.consoleCursorType(), 1);
  terminal.feed("\x1b[?25h\x1b[?8c");
  EXPECT_EQ(terminal.consoleCursorType(), 8);
  terminal.feed("\x1b[?25h\x1b[?0c");
  EXPECT_EQ(terminal.consoleCursorType(), 0);
  // None of the visibility, shape and console sequences has moved the cursor since it was placed.
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{3, 7}));
}

TEST(VirtualTerminalTest, EncodesKeysInTheModesTheProgramSet) {
  VirtualTerminal terminal(5, 20);
  EXPECT_EQ(terminal.pressKey(VTERM_KEY_LEFT), "\x1b[D");
  terminal.feed("\x1b[?1h\x1b="); // keypad transmit, as xterm's terminfo has it
  EXPECT_EQ(terminal.pressKey(VTERM_KEY_LEFT), "\x1bOD");
  // A key with a modifier keeps the CSI form even in application mode; the 5 is 1 plus 4 for Ctrl.
  EXPECT_EQ(terminal.pressKey(VTERM_KEY_END, VTERM_MOD_CTRL), "\x1b[1;5F");
  terminal.feed("\x1b[?1l\x1b>");
  EXPECT_EQ(terminal.pressKey(VTERM_KEY_LEFT), "\x1b[D");
  EXPECT_EQ(terminal.takeReplies(), "");
}

TEST(VirtualTerminalTest, AnswersQueries) {
  VirtualTerminal terminal(5, 20);
  terminal.feed("\x1b[2;3H\x1b[6n");
  EXPECT_EQ(terminal.takeReplies(), "\x1b[2;3R");
  EXPECT_EQ(terminal.takeReplies(), "");
}

TEST(VirtualTerminalTest, ResizesKeepingTheTopLeft) {
  VirtualTerminal terminal(20, 60);
  terminal.feed("\x1b[1;1Htop left");
  terminal.resize(30, 100);
  EXPECT_EQ(terminal.rows(), 30);
  EXPECT_EQ(terminal.columns(), 100);
  EXPECT_EQ(terminal.find("top left"), (ScreenPosition{1, 1}));
  // A glyph in the new bottom right corner shows that the grid itself has grown, not just the
  // reported size.
  terminal.feed("\x1b[30;100HZ");
  EXPECT_EQ(terminal.cell(30, 100).glyph, U'Z');
}

} // namespace
} // namespace colorsetup
