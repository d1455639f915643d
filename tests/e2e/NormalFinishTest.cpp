/*
 * Runs the dialogue to its successful end under several terminal types and checks what is left
 * behind: the screen, the cursor, the line settings and the script file. The parameterised fixture
 * puts the required files in a scratch folder and turns a terminal type and size into session
 * options. Each test answers with the defaults and waits for the exit before it judges the final
 * screen, because the terminal is handed back only then. Quiet runs show the bare cleared screen,
 * the others the report printed over it, and a separate test covers a folder name too long for its
 * line.
 */
#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedScript.h"
#include "support/dialogueTexts.h"

#include <array>
#include <gtest/gtest.h>

namespace colorsetup {
namespace {

using testing::acceptDefaults;
using testing::CursorShape;
using testing::expectedScript;
using testing::ProcessEnd;
using testing::PtySession;
using testing::reportNextStep;
using testing::reportStart;
using testing::ScratchFolder;
using testing::ScreenArea;
using testing::ScreenCell;
using testing::SessionOptions;
using testing::terminalDefaultColor;

// Areas are given as first row, first column, last row, last column, counted from 1 with both ends
// included.
constexpr ScreenArea grid{1, 1, screenRows, screenColumns};

bool blankInBlinkingGreenOnBlack(const ScreenCell& cell) {
  return looksLike(cell, ScreenCell{U' ', 2, 0, true});
}

// The cell is compared with one built from its own glyph and defaults for the rest, so any
// character passes but a colour or attribute that was set does not.
bool inTheTerminalsOwnColours(const ScreenCell& cell) {
  return cell == ScreenCell{cell.glyph};
}

struct TerminalKind {
  const char* term;
  // Null stands for a terminal that does not set COLORTERM; it must be tested before use, as
  // neither a stream nor a std::string may be given a null pointer.
  const char* colorterm;
  friend std::ostream& operator<<(std::ostream& out, const TerminalKind& kind) {
    out << "TERM=" << kind.term;
    return kind.colorterm != nullptr ? out << " COLORTERM=" << kind.colorterm : out;
  }
};

// gtest refuses hyphens in a case name, so they are erased: "xterm-256color" with a colorterm
// becomes "xterm256color_truecolor". The suffix is the same whatever colorterm holds, so two
// entries that differ only in its value would clash.
std::string terminalKindName(const ::testing::TestParamInfo<TerminalKind>& kind) {
  std::string name = std::string(kind.param.term) + (kind.param.colorterm != nullptr ? "_truecolor" : "");
  std::erase(name, '-');
  return name;
}

// With both files present and every question answered with an empty line, a
// run ends with the script for the defaults.
class NormalFinishTest : public ::testing::TestWithParam<TerminalKind> {
protected:
  ScratchFolder folder;

  void SetUp() override { folder.addPrerequisites(); }

  [[nodiscard]] SessionOptions options(int rows, int columns) const {
    SessionOptions options;
    options.rows = rows;
    options.columns = columns;
    options.term = GetParam().term;
    // Without a value the session's own default for colorterm stays in force.
    if (GetParam().colorterm != nullptr) {
      options.colorterm = GetParam().colorterm;
    }
    options.folder = folder.path();
    return options;
  }
};

// Quiet, the run ends on the screen as the program left it.
TEST_P(NormalFinishTest, LeavesTheBlankScreenInBlinkingGreenAndTheScript) {
  // Without --quiet the report would be written over rows 2 to 4 and the whole-screen check below
  // could not hold.
  SessionOptions quiet = options(screenRows, screenColumns);
  quiet.command.emplace_back("--quiet");
  PtySession session(quiet);
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();

  auto& terminal = session.terminal();
  EXPECT_EQ(terminal.cellsNotMatching(grid, blankInBlinkingGreenOnBlack), "") << session.describe();
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{2, 1}));
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorShape(), CursorShape::block) << "the terminal's own shape";
  EXPECT_TRUE(terminal.cursorBlinks()) << "the terminal's own shape";

  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
  EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "newcolor.in"}));
  EXPECT_EQ(folder.readFile("IBM0COLO.DRV"), std::vector<std::uint8_t>{}) << "the driver untouched";

  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
  // In application mode the same key would send ESC O D, so this shows that the program left
  // cursor keys as a shell expects them.
  EXPECT_EQ(terminal.pressKey(VTERM_KEY_LEFT), "\x1b[D") << "cursor keys in the terminal's normal mode";
  // Plays the part of the shell's prompt. The cursor stands at row 2, column 1, so the dollar sign
  // lands in that cell and takes whatever colours are still in force. It alters the screen and so
  // has to come after the checks of the whole grid.
  terminal.feed("$ ");
  EXPECT_EQ(terminal.cell(2, 1), (ScreenCell{U'$', terminalDefaultColor, terminalDefaultColor}))
      << "the shell's later output in the terminal's own colours";
}

// Around the screen the border colour while the run lasts; afterwards the
// terminal's own colours, so that the shell's scrolling smears no stripes.
TEST_P(NormalFinishTest, PaintsTheBorderAroundTheScreenUntilTheRunEnds) {
  // Larger than the program's 80 by 25 screen, which leaves columns 81 to 100 and rows 26 to 30 as
  // border.
  SessionOptions quiet = options(30, 100);
  quiet.command.emplace_back("-q");
  PtySession session(quiet);
  // The border has to be looked at while the program is still running, so the test stops at the
  // first prompt before it answers anything.
  ASSERT_TRUE(testing::waitForPrompt(session)) << session.describe();
  const auto& terminal = session.terminal();
  // The right strip runs the full height and the lower one stops at column 80, so together they
  // cover the border without overlapping.
  const std::array<ScreenArea, 2> border{ScreenArea{1, screenColumns + 1, 30, 100},
                                         ScreenArea{screenRows + 1, 1, 30, screenColumns}};
  // The foreground is left out because it does not show on a blank; after the run the comparison
  // is exact, as both colours must be the terminal's own again.
  const auto blankOnBlack = [](const ScreenCell& cell) { return cell.glyph == U' ' && cell.background == 0; };
  for (const ScreenArea& area : border) {
    EXPECT_EQ(terminal.cellsNotMatching(area, blankOnBlack), "") << session.describe();
  }

  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  const auto blankInOwnColours = [](const ScreenCell& cell) {
    return cell == ScreenCell{U' ', terminalDefaultColor, terminalDefaultColor};
  };
  EXPECT_EQ(terminal.cellsNotMatching(grid, blankInBlinkingGreenOnBlack), "") << session.describe();
  for (const ScreenArea& area : border) {
    EXPECT_EQ(terminal.cellsNotMatching(area, blankInOwnColours), "") << session.describe();
  }
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{2, 1}));
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
}

// Below the program's own end, once the terminal is given back: three lines
// in the terminal's own colours, and the shell goes on below them.
TEST_P(NormalFinishTest, ReportsWhatWasWrittenBelowTheClearedScreen) {
  PtySession session(options(screenRows, screenColumns));
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();

  auto& terminal = session.terminal();
  // The report is expected to give the folder with symbolic links resolved, so the path is made
  // canonical here too, in case the scratch folder is reached through a link.
  const std::array<std::string, 3> report{std::string(reportStart) + std::filesystem::canonical(folder.path()).string(),
                                          "Colours: cells 07 30 02 28, border 00", std::string(reportNextStep)};
  for (int line = 0; line < 3; ++line) {
    const int row = 2 + line;
    const std::string& text = report.at(static_cast<std::size_t>(line));
    // One column more than the text is compared, so a character left over right behind it would
    // fail the test.
    EXPECT_EQ(terminal.rowText(row).substr(0, text.size() + 1), text + " ") << session.describe();
    EXPECT_EQ(terminal.cellsNotMatching({row, 1, row, static_cast<int>(text.size())}, inTheTerminalsOwnColours), "");
  }
  // Row 1 and rows 5 to 25 must still look as the program cleared them; only the three report rows
  // between them were written on.
  for (const ScreenArea& area : {ScreenArea{1, 1, 1, screenColumns}, ScreenArea{5, 1, screenRows, screenColumns}}) {
    EXPECT_EQ(terminal.cellsNotMatching(area, blankInBlinkingGreenOnBlack), "") << session.describe();
  }
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{5, 1}));
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
}

INSTANTIATE_TEST_SUITE_P(Terminals, NormalFinishTest,
                         ::testing::Values(TerminalKind{"xterm-256color", nullptr},
                                           TerminalKind{"xterm-256color", "truecolor"},
                                           TerminalKind{"tmux-256color", nullptr},
                                           TerminalKind{"screen-256color", nullptr}, TerminalKind{"linux", nullptr}),
                         terminalKindName);

// A folder too long for its line loses its middle, and its odd bytes are
// shown, never sent: the line fills the 80 columns and nothing turns red.
TEST(NormalFinishReportTest, ShortensALongFolderInTheMiddleAndEscapesIt) {
  ScratchFolder scratch;
  // The 120 letters alone are wider than the screen, and the bytes after them are the control
  // sequence that turns text red, should they reach the terminal unescaped.
  const std::string oddName = std::string(120, 'x') + "\x1b[31m!";
  std::filesystem::create_directory(scratch.path() / oddName);
  scratch.writeFile(oddName + "/DEBUG.COM");
  scratch.writeFile(oddName + "/IBM0COLO.DRV");
  PtySession session(testing::sessionIn(scratch.path() / oddName));
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();

  // The escape byte is shown as four characters, so the odd ending takes 9 columns and 18 of the
  // x's fill its half up to 27. With 27 from the start of the path and 3 dots that makes 57, which
  // leaves 23 of the 80 columns for reportStart.
  const std::string folderStart = (std::filesystem::canonical(scratch.path()) / "x").string().substr(0, 27);
  const std::string shown = std::string(reportStart) + folderStart + "..." + std::string(18, 'x') + R"(\x1b[31m!)";
  // Guards the sum above: a scratch path too short to supply 27 characters, or a changed
  // reportStart, stops the test here instead of at a puzzling mismatch on the screen.
  ASSERT_EQ(shown.size(), std::size_t{screenColumns});
  const auto& terminal = session.terminal();
  EXPECT_EQ(terminal.rowText(2), shown) << session.describe();
  EXPECT_EQ(terminal.cellsNotMatching({2, 1, 2, screenColumns}, inTheTerminalsOwnColours), "");
  // The next report line directly below shows that a line filling the last column did not push a
  // blank row in between.
  EXPECT_EQ(terminal.rowText(3).substr(0, 9), "Colours: ") << session.describe();
}

} // namespace
} // namespace colorsetup
