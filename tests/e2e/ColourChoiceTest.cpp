/*
 * Plays one whole dialogue against the program in an emulated terminal and compares the cells
 * shown after an answer with the colours that answer must give. The fixture prepares the folder
 * and the session's options, and answer() keeps the test in step with the program by waiting for
 * the next question. The test is one long sequence: a value typed in the first pass is what an
 * empty answer keeps in the second, so steps cannot be moved or dropped alone. At the end the
 * script on disk must hold the values the screen showed.
 */
#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedScript.h"
#include "support/dialogueTexts.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace colorsetup {
namespace {

using testing::confirmationPrompt;
using testing::expectedScript;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::ScreenArea;
using testing::ScreenCell;
using testing::SessionOptions;
using testing::VirtualTerminal;
using testing::waitForPrompt;

// In the order asked, which is also the order of the values in ColorSettings: answering
// questions[2], for instance, sets the unprotected cell.
constexpr std::string_view questions[] = {
    "Choose the Protected Data Cell Color", "Choose the Protected Data and Cursor Color",
    "Choose the Unprotected Data Cell Color", "Choose the Unprotected Data and Cursor Color",
    "Choose the a color for the Boarder"};

// A terminal larger than the screen, so that the border shows around it.
constexpr int terminalRows = 27;
constexpr int terminalColumns = 84;

// The text of a row from a column on, as the terminal shows it.
std::string textAt(const VirtualTerminal& terminal, int row, int column, std::size_t length) {
  // Columns count from 1 and string offsets from 0, so column 16 starts at offset 15. A column
  // past the end of the row makes substr throw.
  return terminal.rowText(row).substr(static_cast<std::size_t>(column - 1), length);
}

// Reads the terminal's bottom right corner, row 27 and column 84, which lies outside the program's
// screen and so has the border's colour as its background.
int borderShown(const VirtualTerminal& terminal) {
  return terminal.cell(terminalRows, terminalColumns).background;
}

class ColourChoiceTest : public ::testing::Test {
protected:
  // With both files in place the dialogue opens at the first colour question, without asking for
  // the files first.
  void SetUp() override { folder.addPrerequisites(); }

  [[nodiscard]] SessionOptions options() const {
    SessionOptions options;
    options.rows = terminalRows;
    options.columns = terminalColumns;
    options.folder = folder.path();
    return options;
  }

  // Types an answer and waits until the program asks the next question.
  static bool answer(PtySession& session, std::string_view typed, std::string_view next) {
    session.type(std::string(typed) + "\r");
    // The response comes first, so the prompt is looked for after the program has reacted to this
    // answer. If none comes, the second wait is skipped and the caller's assertion fails.
    return session.waitForResponse() && waitForPrompt(session, next);
  }

  ScratchFolder folder;
};

// Chosen colours, a refused number, an empty answer and a second pass that
// keeps the first pass's values but one: each answer shows at once in the
// mock-up, in the colours the terminal really displays.
TEST_F(ColourChoiceTest, ChosenColoursReachTheScreenAndTheScript) {
  PtySession session(options());
  const VirtualTerminal& terminal = session.terminal();

  ASSERT_TRUE(waitForPrompt(session, questions[0])) << session.describe();
  // A cell is its character, foreground and background. A colour number is background * 16 +
  // foreground: the default 7 gives 7 on 0 here, and the 0 on 3 below is 48.
  EXPECT_EQ(terminal.cell(1, 1), (ScreenCell{U'A', 7, 0})) << session.describe();
  EXPECT_EQ(terminal.cell(1, 76), (ScreenCell{U'M', 0, 3}));
  EXPECT_EQ(terminal.cell(7, 5), (ScreenCell{U'U', 2, 0}));
  EXPECT_EQ(terminal.cell(8, 5), (ScreenCell{U'U', 8, 2}));
  EXPECT_EQ(textAt(terminal, 12, 16, 8), "   0   1");
  EXPECT_EQ(terminal.cell(12, 19), (ScreenCell{U'0', 0, 0}));
  // The chart has sixteen numbers to a row, four columns apart, from row 12 on. 48 is 3 * 16 + 0,
  // so its last digit stands in row 12 + 3 and column 19; 127 is 7 * 16 + 15, so row 19 and column
  // 19 + 15 * 4 = 79.
  EXPECT_EQ(terminal.cell(15, 19), (ScreenCell{U'8', 0, 3})) << "the chart's 48";
  EXPECT_EQ(terminal.cell(19, 79), (ScreenCell{U'7', 15, 7})) << "the chart's 127";
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{21, 61}));
  EXPECT_EQ(borderShown(terminal), 0);

  ASSERT_TRUE(answer(session, "1", questions[1])) << session.describe();
  EXPECT_EQ(terminal.cell(1, 1), (ScreenCell{U'A', 1, 0}));
  EXPECT_EQ(terminal.cell(5, 5), (ScreenCell{U'P', 1, 0}));

  // One above the highest number allowed. The question stays open after the refusal, so answer()
  // cannot be used here: there is no next question to wait for.
  session.type("128\r");
  ASSERT_TRUE(session.waitForText("Pick a number between 0 and 127")) << session.describe();
  EXPECT_EQ(terminal.find("Pick a number between 0 and 127"), (ScreenPosition{23, 16}));
  ASSERT_TRUE(answer(session, "78", questions[2])) << session.describe();
  EXPECT_EQ(terminal.cell(1, 76), (ScreenCell{U'M', 14, 4}));
  EXPECT_EQ(terminal.find("Pick a number"), std::nullopt) << "the message erased";

  // An empty answer keeps the value in force, still the default 2 in this pass.
  ASSERT_TRUE(answer(session, "", questions[3])) << session.describe();
  EXPECT_EQ(terminal.cell(7, 5), (ScreenCell{U'U', 2, 0}));
  ASSERT_TRUE(answer(session, "113", questions[4])) << session.describe();
  EXPECT_EQ(terminal.cell(8, 5), (ScreenCell{U'U', 1, 7}));
  ASSERT_TRUE(answer(session, "4", confirmationPrompt)) << session.describe();
  EXPECT_EQ(borderShown(terminal), 4);
  // The prompt takes 53 - 17 = 36 columns from column 16, which puts the cursor at column 52. The
  // blanks after it show that no longer text is left behind.
  EXPECT_EQ(textAt(terminal, 21, 16, 53), std::string(confirmationPrompt) + std::string(17, ' '));
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{21, 52}));

  // Refusing leads back to the first question with the values 1, 78, 2, 113 and 4 kept.
  ASSERT_TRUE(answer(session, "no", questions[0])) << session.describe();
  EXPECT_EQ(textAt(terminal, 21, 75, 4), "    ") << "WAIT erased";
  EXPECT_EQ(terminal.cell(19, 79), (ScreenCell{U'7', 15, 7}));
  ASSERT_TRUE(answer(session, "", questions[1])) << session.describe();
  ASSERT_TRUE(answer(session, "", questions[2])) << session.describe();
  ASSERT_TRUE(answer(session, "32", questions[3])) << session.describe();
  EXPECT_EQ(terminal.cell(7, 5), (ScreenCell{U'U', 0, 2}));
  ASSERT_TRUE(answer(session, "", questions[4])) << session.describe();
  ASSERT_TRUE(answer(session, "", confirmationPrompt)) << session.describe();
  EXPECT_EQ(terminal.cell(5, 5), (ScreenCell{U'P', 1, 0}));
  EXPECT_EQ(terminal.cell(1, 76), (ScreenCell{U'M', 14, 4}));
  EXPECT_EQ(terminal.cell(8, 5), (ScreenCell{U'U', 1, 7}));
  EXPECT_EQ(borderShown(terminal), 4);

  session.type("Y\r");
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  const auto blinkingGreenBlank = [](const ScreenCell& cell) { return looksLike(cell, ScreenCell{U' ', 2, 0, true}); };
  // The five values in hexadecimal: 78 is 4E, 32 is 20 and 113 is 71.
  EXPECT_EQ(terminal.rowText(3).substr(0, 38), "Colours: cells 01 4E 20 71, border 04 ") << session.describe();
  // Row 1 and the rows from 5 down; the rows between are left out because row 3 holds the report.
  for (const ScreenArea& area : {ScreenArea{1, 1, 1, screenColumns}, ScreenArea{5, 1, screenRows, screenColumns}}) {
    EXPECT_EQ(terminal.cellsNotMatching(area, blinkingGreenBlank), "") << session.describe();
  }
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{5, 1}));
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{1, 78, 32, 113, 4}));
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
}

} // namespace
} // namespace colorsetup
