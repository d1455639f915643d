#include "terminal/GridPainter.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace colorsetup {
namespace {

// A terminal whose every sequence names itself, so that what the painter
// sends reads as the terminal's log.
TerminalCapabilities loggingTerminal() {
  TerminalCapabilities capabilities;
  // No %i here, so places in the log count from 0: row 10, column 40 reads <cup 9,39>.
  capabilities.cursorAddress = "<cup %p1%d,%p2%d>";
  capabilities.columnAddress = "<hpa %p1%d>";
  capabilities.clearToLineEnd = "<el>";
  capabilities.clearToEnd = "<ed>";
  capabilities.eraseCharacters = "<ech %p1%d>";
  capabilities.foreground = "<fg %p1%d>";
  capabilities.background = "<bg %p1%d>";
  capabilities.resetAttributes = "<sgr0>";
  capabilities.blink = "<blink>";
  capabilities.clearScreen = "<clear>";
  capabilities.colors = 16;
  capabilities.colorMode = ColorMode::colors16;
  capabilities.autoMargins = true;
  // The cursor waits at the margin after the last column, so the bottom right cell can be written
  // without scrolling.
  capabilities.eatsNewline = true;
  // Erased cells take the background set, which lets coloured blanks be erased rather than
  // written.
  capabilities.backColorErase = true;
  return capabilities;
}

// The same, but its erasures leave the terminal's own colours and it
// scrolls as soon as the last cell is written.
TerminalCapabilities withoutBackColorErase() {
  TerminalCapabilities capabilities = loggingTerminal();
  capabilities.backColorErase = false;
  capabilities.eatsNewline = false;
  return capabilities;
}

// And one of those that erase in their own colours but repeat a character.
TerminalCapabilities repeatingWithoutBackColorErase() {
  TerminalCapabilities capabilities = withoutBackColorErase();
  // The character comes first, then the count. A repeated blank therefore reads <rep  29>, with
  // two spaces: the tag's own and the character.
  capabilities.repeatCharacter = "<rep %p1%c%p2%d>";
  return capabilities;
}

// One that moves rows only by deleting and inserting lines.
TerminalCapabilities deletingLines() {
  TerminalCapabilities capabilities = loggingTerminal();
  // The single form is the one expected for one line, <dl1>, and the counted form for more, <dl
  // 2>.
  capabilities.deleteLine = "<dl1>";
  capabilities.deleteLines = "<dl %p1%d>";
  capabilities.insertLine = "<il1>";
  capabilities.insertLines = "<il %p1%d>";
  return capabilities;
}

struct Screen {
  CellGrid cells{};
  int borderRegister = 0;
  // Counted from 1, unlike the indexes of cells.
  ScreenPosition cursor{1, 1};
};

// An attribute holds the foreground in its low four bits, the background in the next three and
// blink in the top one. 0x9c is foreground 12, background 1, blinking; 12 is bright red, ANSI 1 +
// 8, so the log says <fg 9>.
Screen blanks(std::uint8_t attribute) {
  Screen screen;
  for (auto& row : screen.cells) {
    row.fill(Cell{' ', attribute});
  }
  return screen;
}

// Rows and columns from 1, as the text screen counts them.
void write(Screen& screen, int row, int column, std::string_view text, std::uint8_t attribute) {
  for (const char letter : text) {
    // There is no wrap at the row's end: text past column 80 makes at() throw.
    screen.cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column++ - 1)) =
        Cell{static_cast<std::uint8_t>(letter), attribute};
  }
}

// What the painter sends to bring `before`, painted onto a terminal of `size`
// showing nothing known, up to date with `before` changed by `change`.
std::string sentFor(const TerminalCapabilities& capabilities, TerminalSize size, const Screen& before,
                    const std::function<void(Screen&)>& change) {
  GridPainter painter(capabilities, utf8Glyphs());
  painter.fitTo(size);
  std::string ignored;
  // The first paint brings the painter's record of the terminal in step with before. Its pen and
  // cursor carry over too: an expected <hpa 60> with no row means that this paint ended on row 5.
  painter.paint(ignored, ScreenView{before.cells, {before.cursor}, before.borderRegister});
  Screen after = before;
  change(after);
  std::string sent;
  painter.paint(sent, ScreenView{after.cells, {after.cursor}, after.borderRegister});
  return sent;
}

TEST(GridPainter, SendsWhatChangedTheShortWayItsTerminalOffers) {
  const TerminalCapabilities bce = loggingTerminal();
  const TerminalCapabilities noBce = withoutBackColorErase();
  const TerminalCapabilities repeating = repeatingWithoutBackColorErase();
  const TerminalCapabilities lines = deletingLines();
  constexpr TerminalSize grid{25, 80};
  constexpr TerminalSize wider{27, 84};
  Screen text = blanks(0x17);
  write(text, 5, 1, "A line of text that runs well past the middle of the row, nearly to its end", 0x17);
  struct Case {
    const char* what;
    const TerminalCapabilities& capabilities;
    TerminalSize size;
    std::function<void(Screen&)> change;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing changed", bce, grid, [](Screen&) {}, ""},
      {"one letter, in the colours set", bce, grid, [](Screen& s) { write(s, 10, 40, "x", 0x17); }, "<cup 9,39>x"},
      {"one letter in another foreground, blinking", bce, grid, [](Screen& s) { write(s, 10, 40, "x", 0x9c); },
       "<cup 9,39><blink><fg 9>x"},
      {"two letters apart, the second reached by rewriting the cell between", bce, grid,
       [](Screen& s) {
         write(s, 10, 40, "x", 0x17);
         write(s, 10, 42, "y", 0x17);
       },
       "<cup 9,39>x y"},
      {"the end of a row and the start of the next, joined by the wrap", bce, grid,
       [](Screen& s) {
         write(s, 10, 80, "x", 0x17);
         write(s, 11, 1, "y", 0x17);
       },
       "<cup 9,79>xy"},
      {"a blank's foreground and blink, which do not show", bce, grid, [](Screen& s) { write(s, 10, 40, " ", 0x9e); },
       ""},
      {"the same under the cursor, at the top left, which shows in the foreground: erased with the row, as the "
       "cursor stays",
       bce, grid, [](Screen& s) { write(s, 1, 1, " ", 0x9e); }, "<cup 0,0><blink><fg 11><el>"},
      {"the end of a line blanked to the end of its row", bce, grid,
       [](Screen& s) { write(s, 5, 61, std::string(20, ' '), 0x17); }, "<hpa 60><el>"},
      {"a run in the middle of a row blanked", bce, grid,
       [](Screen& s) { write(s, 5, 11, std::string(30, ' '), 0x17); }, "<hpa 10><ech 30>"},
      {"the same without erasing in the colour set: blanks written out", noBce, grid,
       [](Screen& s) { write(s, 5, 11, std::string(6, ' '), 0x17); }, "<cup 4,10>      "},
      {"the last cell of a terminal that would scroll on it left alone", noBce, grid,
       [](Screen& s) { write(s, 25, 79, "xy", 0x17); }, "<hpa 78>x"},
      {"every cell blank in another colour: the screen cleared in it", bce, grid, [](Screen& s) { s = blanks(0x47); },
       "<bg 1><clear>"},
      {"the border colour on a wider terminal: right of the grid, then below it", bce, wider,
       [](Screen& s) { s.borderRegister = 2; },
       "<fg 2><bg 2><cup 0,80><el><cup 1,80><el><cup 2,80><el><cup 3,80><el><cup 4,80><el><cup 5,80><el><cup "
       "6,80><el><cup 7,80><el><cup 8,80><el><cup 9,80><el><cup 10,80><el><cup 11,80><el><cup 12,80><el><cup "
       "13,80><el><cup 14,80><el><cup 15,80><el><cup 16,80><el><cup 17,80><el><cup 18,80><el><cup 19,80><el><cup "
       "20,80><el><cup 21,80><el><cup 22,80><el><cup 23,80><el><cup 24,80><el><cup 25,0><ed>"},
      {"a run of one letter: written once and repeated", repeating, grid,
       [](Screen& s) { write(s, 10, 11, std::string(30, 'x'), 0x17); }, "<cup 9,10><rep x30>"},
      {"blanks where erasing gives the terminal's own colours: repeated too, to the last that differs", repeating, grid,
       [](Screen& s) { write(s, 5, 1, std::string(30, ' '), 0x17); }, "<cup 4,0><rep  29>"},
      {"a run shorter than its repetition written out", repeating, grid,
       [](Screen& s) { write(s, 10, 11, std::string(7, 'x'), 0x17); }, "<cup 9,10>xxxxxxx"},
      {"a run of a glyph of more than one byte written out", repeating, grid,
       [](Screen& s) { write(s, 10, 11, std::string(12, '\xb0'), 0x17); }, "<cup 9,10>░░░░░░░░░░░░"},
      {"blanks in other foregrounds in the run, but not the one under the cursor", repeating, grid,
       [](Screen& s) {
         write(s, 5, 1, std::string(40, ' '), 0x17);
         write(s, 5, 12, " ", 0x1e);
         write(s, 5, 30, " ", 0x1e);
         s.cursor = {5, 12};
       },
       "<cup 4,0><rep  11><fg 11><rep  29>"},
      {"the last cell of a terminal that would scroll on it left out of the run", repeating, grid,
       [](Screen& s) { write(s, 25, 41, std::string(40, 'x'), 0x17); }, "<hpa 40><rep x38>x"},
      {"a run to the last column but one: its last cell written as the glyph, where the wrap is sure", repeating, grid,
       [](Screen& s) { write(s, 10, 41, std::string(39, 'x'), 0x17); }, "<cup 9,40><rep x38>x"},
      {"a row up with nothing but blanks below it: a line deleted above it, and none inserted, as the rows that "
       "move reach the foot",
       lines, grid,
       [](Screen& s) {
         s.cells.at(3) = s.cells.at(4);
         s.cells.at(4).fill(Cell{' ', 0x17});
       },
       "<cup 3,0><dl1>"},
      {"two rows up on a larger terminal: the border beside the rows that come in painted again, from where the "
       "insertion left the cursor",
       lines, wider, [](Screen& s) { std::rotate(s.cells.begin() + 1, s.cells.begin() + 3, s.cells.begin() + 24); },
       "<fg 7><bg 4><cup 2,0><dl 2><cup 3,0><il 2><fg 0><bg 0><hpa 80><el><cup 4,80><el>"},
  };
  for (const Case& c : cases) {
    Screen before = text;
    before.borderRegister = 0;
    EXPECT_EQ(sentFor(c.capabilities, c.size, before, c.change), c.expected) << c.what;
  }
}

// A blank's foreground shows only under the cursor: one that changed away
// from it costs nothing, until a later update brings the cursor there and
// changes nothing else.
TEST(GridPainter, DrawsABlanksForegroundWhereTheCursorComesToIt) {
  const TerminalCapabilities capabilities = loggingTerminal();
  GridPainter painter(capabilities, utf8Glyphs());
  painter.fitTo({25, 80});
  Screen screen = blanks(0x17);
  write(screen, 10, 60, "text", 0x17);
  const auto sent = [&painter, &screen] {
    std::string bytes;
    painter.paint(bytes, ScreenView{screen.cells, {screen.cursor}, screen.borderRegister});
    return bytes;
  };
  sent();
  write(screen, 10, 40, " ", 0x1e);
  EXPECT_EQ(sent(), "");
  screen.cursor = {10, 40};
  EXPECT_EQ(sent(), "<hpa 39><fg 11><ech 1>");
}

// Erasing to the end of the screen costs what erasing to the end of a row
// does: where every row below is to be blank too, one erasure does for all,
// but not where a row below keeps its text.
TEST(GridPainter, ErasesToTheEndOfTheScreenWhereEverythingBelowIsBlank) {
  Screen before = blanks(0x17);
  write(before, 5, 1, "A line of text that runs well past the middle of the row", 0x17);
  write(before, 20, 1, "A message further down", 0x17);
  const auto blankFrom31 = [](Screen& s) {
    write(s, 5, 31, std::string(50, ' '), 0x17);
    write(s, 20, 1, std::string(22, ' '), 0x17);
  };
  struct Case {
    const char* what;
    const char* keptBelow; // text on row 25, before and after
    std::string expected;
  };
  const Case cases[] = {
      {"nothing below but blanks", "", "<cup 4,30><ed>"},
      {"a line at the foot that stays", "Kept", "<cup 4,30><el><cup 19,0><el>"},
  };
  for (const Case& c : cases) {
    Screen start = before;
    write(start, 25, 1, c.keptBelow, 0x17);
    EXPECT_EQ(sentFor(loggingTerminal(), {25, 80}, start, blankFrom31), c.expected) << c.what;
  }
}

// Row labels down the left in one pen, each followed by text in another: the
// labels go first, one below the other, and the text after them, for two
// changes of pen where row by row would take one for each label and each text.
TEST(GridPainter, DrawsThePenOfManyRunsFirstWhereThatIsShorter) {
  const auto labelled = [](Screen& s) {
    for (int row = 10; row <= 14; ++row) {
      write(s, row, 1, std::to_string(row) + ":", 0x30);
      write(s, row, 4, "text", 0x1e);
    }
  };
  EXPECT_EQ(sentFor(loggingTerminal(), {25, 80}, blanks(0x17), labelled),
            "<cup 9,0><fg 0><bg 6>10:<cup 10,0>11:<cup 11,0>12:<cup 12,0>13:<cup 13,0>14:"
            "<cup 9,3><fg 11><bg 4>text<cup 10,3>text<cup 11,3>text<cup 12,3>text<cup 13,3>text");
}

// Once the blanks of the sides, in two runs a row, are drawn, the row labels
// left of them stand in runs of their own, as the text between the sides
// does: the labels go next, then the texts, each in one pen, then the few
// cells left. The pen of the answer the cursor stands after goes last, after
// every other cell, so that the update ends in the pen its echo needs.
TEST(GridPainter, DrawsTheNextPenOfManyRunsTooAndTheCursorsLast) {
  const auto labelled = [](Screen& s) {
    for (int row = 10; row <= 14; ++row) {
      write(s, row, 1, std::to_string(row) + ":", 0x30);
      write(s, row, 4, std::string(7, ' '), 0x47);
      write(s, row, 11, "text", 0x1e);
      write(s, row, 15, std::string(6, ' '), 0x47);
    }
    write(s, 16, 1, "answer", 0x2f);
    write(s, 18, 1, "x", 0x4e);
    write(s, 19, 1, "y", 0x5e);
  };
  const std::string sides =
      "<cup 9,3><bg 1>       <hpa 14>      <cup 10,3>       <hpa 14>      "
      "<cup 11,3>       <hpa 14>      <cup 12,3>       <hpa 14>      <cup 13,3>       <hpa 14>      ";
  const std::string labels = "<cup 9,0><fg 0><bg 6>10:<cup 10,0>11:<cup 11,0>12:<cup 12,0>13:<cup 13,0>14:";
  const std::string texts = "<cup 9,10><fg 11><bg 4>text<cup 10,10>text<cup 11,10>text<cup 12,10>text<cup 13,10>text";
  const std::string answer = "<cup 15,0><fg 15><bg 2>answer";
  const std::string xy = "<cup 17,0><bg 1>x<cup 18,0><bg 5>y"; // in the texts' foreground
  const std::string xyAfterAnswer = "<cup 17,0><fg 11><bg 1>x<cup 18,0><bg 5>y";
  struct Case {
    const char* what;
    ScreenPosition cursor;
    std::string expected;
  };
  const Case cases[] = {
      {"the cursor after the sides, which go first anyway", {14, 21}, sides + labels + texts + answer + xyAfterAnswer},
      {"the cursor after the last label", {14, 4}, sides + texts + answer + xyAfterAnswer + labels},
      {"the cursor after the answer", {16, 7}, sides + labels + texts + xy + answer},
  };
  for (const Case& c : cases) {
    Screen before = blanks(0x17);
    before.cursor = c.cursor;
    EXPECT_EQ(sentFor(withoutBackColorErase(), {25, 80}, before, labelled), c.expected) << c.what;
  }
}

// A clear costs about 16 cells, and after it every cell that erasing does not
// give is drawn again, those that showed already too. Where the letters that
// go are just one more than that, the clear is still weighed, and it wins.
TEST(GridPainter, ClearsWhereTheCellsThatGoAreJustMoreThanTheClearAndWhatStays) {
  struct Case {
    const char* what;
    int staying;
    std::string expected;
  };
  const Case cases[] = {
      {"seventeen letters go, nothing stays", 0, "<clear>"},
      {"eighteen letters go, one stays and is drawn again", 1, "<clear><cup 24,78>Z"},
  };
  for (const Case& c : cases) {
    Screen before = blanks(0x17);
    const int going = 17 + c.staying;
    for (int letter = 0; letter < going; ++letter) {
      write(before, (letter % 24) + 1, (3 * letter) + 3, "x", 0x17);
    }
    if (c.staying > 0) {
      write(before, 25, 79, "Z", 0x17);
    }
    const auto lettersGo = [](Screen& s) {
      for (auto& row : s.cells) {
        std::replace(row.begin(), row.end(), Cell{'x', 0x17}, Cell{' ', 0x17});
      }
    };
    EXPECT_EQ(sentFor(loggingTerminal(), {25, 80}, before, lettersGo), c.expected) << c.what;
  }
}

// Where rows 2 to 24 of a screen of text move up by one, as messages scroll,
// the lines deleted and inserted must leave the rows below in place, on
// terminals of every height.
TEST(GridPainter, MovesRowsUpByDeletingAndInsertingLines) {
  Screen text = blanks(0x07);
  for (int row = 1; row <= screenRows; ++row) {
    write(text, row, 1, "Row " + std::to_string(row) + " of text", 0x07);
  }
  const auto rowsUp = [](Screen& s) {
    std::rotate(s.cells.begin() + 1, s.cells.begin() + 2, s.cells.begin() + 24);
    s.cells.at(23).fill(Cell{' ', 0x07});
  };
  struct Case {
    const char* what;
    TerminalSize size;
    std::string expected;
  };
  const Case cases[] = {
      {"the grid's size: the last row stays", {25, 80}, "<cup 1,0><dl1><cup 23,0><il1>"},
      {"a terminal of 24 rows: the rows reach its foot, where the deletion alone will do", {24, 80}, "<cup 1,0><dl1>"},
      {"rows below the grid, which the deletion pulls up, and the border beside the row that comes in",
       {27, 84},
       "<fg 7><cup 1,0><dl1><cup 23,0><il1><fg 0><hpa 80><el>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sentFor(deletingLines(), c.size, text, rowsUp), c.expected) << c.what;
  }
}

} // namespace
} // namespace colorsetup
