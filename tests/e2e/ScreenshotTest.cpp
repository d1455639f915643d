/*
 * Draws terminal screens as SVG, reads the SVG back into cells and a cursor rectangle, and checks
 * what comes back. The picture of the first question is held against literal texts and colours,
 * while the pictures of a running program and of a small hand-fed terminal are compared cell by
 * cell with the VirtualTerminal they were drawn from. Both ways take their colours from one table,
 * and rows and columns count from 1 throughout. The last two tests feed the drawing and the
 * reading side input that each has to refuse with std::runtime_error.
 */
#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "drawScreenSvg.h"
#include "readScreenSvg.h"
#include "screenshotOfFirstQuestion.h"
#include "support/caseName.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>

namespace colorsetup {
namespace {

using testing::byName;
using testing::PictureRect;
using testing::PtySession;
using testing::readScreenSvg;
using testing::ScratchFolder;
using testing::ScreenPicture;
using testing::sessionIn;
using testing::VirtualTerminal;

// The index is the colour number a terminal cell carries. Blue is 1 and red is 4 here, while the
// escape sequences below count the other way round (34 is blue), so reordering the table breaks
// both the chart and the cell comparison.
constexpr std::array<std::string_view, 16> displayColors{
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// A number outside 0 to 15 gives a text that equals no fill, so the cell is listed as differing
// instead of at() throwing.
std::string_view displayColor(int color) {
  return color >= 0 && color < 16 ? displayColors.at(static_cast<std::size_t>(color)) : "a colour of no cell";
}

// The cells whose glyph, background, or foreground where a glyph shows, the
// picture does not give as the terminal shows them; the empty text when all
// agree.
std::string cellsDiffering(const ScreenPicture& picture, const VirtualTerminal& terminal) {
  std::ostringstream out;
  // With another size the walk below would ask the picture for cells it may not have, so the size
  // alone is reported.
  if (picture.rows != terminal.rows() || picture.columns != terminal.columns()) {
    out << "a picture of " << picture.rows << " by " << picture.columns << " cells\n";
    return out.str();
  }
  for (int row = 1; row <= terminal.rows(); ++row) {
    if (picture.rowText(row) != terminal.rowText(row)) {
      out << "row " << row << " reads \"" << picture.rowText(row) << "\"\n";
    }
    for (int column = 1; column <= terminal.columns(); ++column) {
      const auto shown = terminal.cell(row, column);
      const auto& drawn = picture.cell(row, column);
      // A space draws nothing in its foreground, so only its background has to agree.
      if (drawn.background != displayColor(shown.background) ||
          (shown.glyph != U' ' && drawn.foreground != displayColor(shown.foreground))) {
        out << "row " << row << " column " << column << ": " << drawn.foreground << " on " << drawn.background
            << " for " << shown << "\n";
      }
    }
  }
  return out.str();
}

// The text standing at a place, and its colours where they show.
void expectText(const ScreenPicture& picture, int row, int column, std::string_view text, std::string_view foreground,
                std::string_view background) {
  SCOPED_TRACE("\"" + std::string(text) + "\" at row " + std::to_string(row) + " column " + std::to_string(column));
  // The offset counts bytes from 0, so it matches the column only while everything before it in
  // the row is one byte per glyph.
  EXPECT_EQ(picture.rowText(row).substr(static_cast<std::size_t>(column - 1), text.size()), text);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto& cell = picture.cell(row, column + static_cast<int>(k));
    EXPECT_EQ(cell.background, background) << "column " << column + static_cast<int>(k);
    if (text[k] != ' ') {
      EXPECT_EQ(cell.foreground, foreground) << "column " << column + static_cast<int>(k);
    }
  }
}

// The picture the README shows: the mock-up and the chart in their default
// colours, the first question, the cursor in the answer field.
TEST(ScreenshotTest, ShowsTheFirstQuestionOnTheWholeScreen) {
  const ScreenPicture picture = readScreenSvg(testing::screenshotOfFirstQuestion());
  // The size is asserted first because the checks below read cells as far as row 24 and column 80.
  ASSERT_EQ(picture.rows, 25);
  ASSERT_EQ(picture.columns, 80);

  struct Expected {
    int row;
    int column;
    std::string_view text;
    std::string_view foreground;
    std::string_view background;
  };
  for (const auto& [row, column, text, foreground, background] : {
           Expected{1, 1, "A5:", "#AAAAAA", "#000000"},
           Expected{1, 76, "MENU ", "#000000", "#00AAAA"},
           Expected{2, 1, "Worksheet", "#000000", "#00AAAA"},
           Expected{2, 10, "  Range  Copy  Move  File  Print  Graph  Data  Quit", "#AAAAAA", "#000000"},
           Expected{4, 18, "A", "#000000", "#00AAAA"},
           Expected{5, 1, "1   ", "#000000", "#00AAAA"},
           Expected{5, 5, "Protected Data Cell", "#AAAAAA", "#000000"},
           Expected{7, 5, "Unprotected Data Cell", "#00AA00", "#000000"},
           Expected{8, 5, "Unprotected Data and Cursor", "#555555", "#00AA00"},
           Expected{24, 1, "20  ", "#000000", "#00AAAA"},
           Expected{21, 16, "Choose the Protected Data Cell Color", "#AAAAAA", "#000000"},
       }) {
    expectText(picture, row, column, text, foreground, background);
  }

  // The chart has 8 rows of 16 numbers, each 4 cells wide, with the remainder by 16 as foreground
  // and the quotient as background. So 100 stands at row 12 + 6 = 18, column 16 + 4 * 4 = 32, in
  // colour 4 on colour 6.
  for (int number = 0; number < 128; ++number) {
    const std::string digits = std::to_string(number);
    // Numbers have at most three digits, so the padding is one to three spaces and the subtraction
    // cannot wrap. The padding's background is checked too.
    expectText(picture, 12 + number / 16, 16 + 4 * (number % 16), std::string(4 - digits.size(), ' ') + digits,
               displayColors.at(static_cast<std::size_t>(number % 16)),
               displayColors.at(static_cast<std::size_t>(number / 16)));
  }

  // A cell is 8 by 16 pixels, so column 61 starts at x = 480 and row 21 at y = 320; the underline
  // lies 13 pixels further down, at 333.
  EXPECT_EQ(picture.cursor, (PictureRect{60 * 8, 20 * 16 + 13, 8, 2, "#AAAAAA"})) << "an underline at row 21 column 61";
}

// Drawn from the program's screen with an answer being typed, the picture
// reads back cell for cell as the terminal shows it: the characters XML
// reserves included.
TEST(ScreenshotTest, ReadsBackAsTheTerminalShowsTheProgram) {
  ScratchFolder folder;
  folder.addPrerequisites();
  PtySession session(sessionIn(folder.path()));
  ASSERT_TRUE(testing::waitForPrompt(session)) << session.describe();
  session.type("<&>\"'");
  ASSERT_TRUE(session.waitForResponse()) << session.describe();
  // Without the reserved characters on the screen the comparison below could pass without having
  // tested their escaping.
  ASSERT_NE(session.terminal().find("<&>\"'"), std::nullopt) << session.describe();

  const ScreenPicture picture = readScreenSvg(testing::drawScreenSvg(session.terminal()));
  EXPECT_EQ(cellsDiffering(picture, session.terminal()), "") << session.describe();
}

// A small screen with glyphs beyond ASCII, bright colours, backgrounds that
// repeat down the rows and ones that only end in the same column, and the
// cursor in each of its shapes.
struct CursorCase {
  const char* name;
  const char* sequence;
  // Nothing where no cursor may be drawn.
  std::optional<PictureRect> drawn;
  friend std::ostream& operator<<(std::ostream& out, const CursorCase& shape) { return out << shape.name; }
};

class ScreenshotCursorTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(ScreenshotCursorTest, ReadsBackWithTheCursorInItsShape) {
  VirtualTerminal terminal(5, 10);
  // Everything is first painted in colours of the table, since a default colour is refused. The
  // cyan runs of rows 1 and 2 both cover columns 1 to 5, whereas row 3 covers 2 to 5 and shares
  // only the end. The last move puts the cursor on the "&" in row 1, column 3.
  terminal.feed("\x1b[37;40m\x1b[2J"
                "\x1b[1;1H\x1b[34;46m a&b \x1b[37;40m--"
                "\x1b[2;1H\x1b[34;46m<   >"
                "\x1b[3;2H\x1b[34;46m<  >"
                "\x1b[4;4H\x1b[93;41m\u2550\u2500\u00e9\x1b[5;101m!"
                "\x1b[1;3H");
  terminal.feed(GetParam().sequence);

  const ScreenPicture picture = readScreenSvg(testing::drawScreenSvg(terminal));
  EXPECT_EQ(cellsDiffering(picture, terminal), "") << terminal.screenText();
  EXPECT_EQ(picture.cursor, GetParam().drawn);
}

// Column 3 gives x = 2 * 8 = 16 and row 1 gives y = 0. The fill is the blue of the glyph under the
// cursor.
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenshotCursorTest,
                         ::testing::Values(CursorCase{"block", "\x1b[2 q", PictureRect{16, 0, 8, 16, "#0000AA"}},
                                           CursorCase{"underline", "\x1b[4 q", PictureRect{16, 13, 8, 2, "#0000AA"}},
                                           CursorCase{"bar", "\x1b[6 q", PictureRect{16, 0, 2, 16, "#0000AA"}},
                                           CursorCase{"hidden", "\x1b[?25l", std::nullopt}),
                         byName);

TEST(ScreenshotTest, RefusesAColourTheDisplayDoesNotHave) {
  // An entry of the 256-colour palette, a direct RGB value and the default foreground: none is one
  // of the sixteen colours.
  for (const char* sequence : {"\x1b[38;5;200mX", "\x1b[48;2;1;2;3mX", "\x1b[39mX"}) {
    VirtualTerminal terminal(2, 4);
    // Leaves the X as the only cell that can cause the refusal.
    terminal.feed("\x1b[37;40m\x1b[2J");
    terminal.feed(sequence);
    // The + 1 skips the escape byte, which would garble the message.
    EXPECT_THROW((void)testing::drawScreenSvg(terminal), std::runtime_error) << "after " << sequence + 1;
  }
}

TEST(ScreenshotTest, ReadingRefusesWhatIsNotAPictureOfCells) {
  // Room for two cells side by side, each 8 by 16.
  const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)";
  for (const std::string& body : {
           std::string(R"(<text x="0" y="12" fill="#AAAAAA">a&b</text>)"),             // not well-formed
           std::string(R"(<text x="0" y="12" fill="#AAAAAA">ab</text>)"),              // a glyph without a place
           std::string(R"(<rect x="4" y="0" width="8" height="16" fill="#000000"/>)"), // off the grid
           std::string(R"(<text x="0" y="12" fill="#AAAAAA">a)"),                      // never closed
       }) {
    EXPECT_THROW((void)readScreenSvg(head + body + "</svg>"), std::runtime_error) << body;
  }
}

} // namespace
} // namespace colorsetup
