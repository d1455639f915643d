/*
 * Runs the program on a pseudo-terminal in a scratch folder that lacks files it needs, and checks
 * the screen until the files are there or the user quits. Each test starts a session, then takes
 * turns between waiting for a prompt and typing an answer, and reads the emulated terminal in
 * between. The folder belongs to the fixture, so it outlives the session and a test can add a file
 * while the program runs.
 */
#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedScript.h"
#include "support/dialogueTexts.h"
#include "support/rowText.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

using testing::acceptDefaults;
using testing::continueOrQuitShown;
using testing::debuggerPrompt;
using testing::expectedScript;
using testing::firstQuestion;
using testing::fullRow;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::ScreenCell;
using testing::sessionIn;
using testing::SessionOptions;
using testing::waitForPrompt;

// Colours are the display's numbers, 7 for white and 0 for black. A blinking cell fails even in
// these colours.
bool whiteOnBlack(const ScreenCell& cell) {
  return cell.foreground == 7 && cell.background == 0 && !cell.blink;
}

class PrerequisitePromptTest : public ::testing::Test {
protected:
  [[nodiscard]] SessionOptions options() const { return sessionIn(folder.path()); }

  ScratchFolder folder;
};

TEST_F(PrerequisitePromptTest, AsksForTheMissingDebuggerUntilItIsThere) {
  folder.writeFile("IBM0COLO.DRV");
  PtySession session(options());
  ASSERT_TRUE(waitForPrompt(session, debuggerPrompt)) << session.describe();

  auto& terminal = session.terminal();
  EXPECT_EQ(terminal.rowText(1), fullRow(debuggerPrompt));
  // The rectangle covers the whole screen, and an empty text means that no cell in it failed the
  // check.
  EXPECT_EQ(terminal.cellsNotMatching({1, 1, screenRows, screenColumns}, whiteOnBlack), "") << session.describe();
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{1, 69}));

  // Still missing: the prompt comes again on the next row.
  session.type("\r");
  // The same prompt already stands on row 1, so a wait for its text alone could be met by the old
  // one. Waiting for the response first ties the next wait to this Enter.
  ASSERT_TRUE(session.waitForResponse()) << session.describe();
  ASSERT_TRUE(waitForPrompt(session, debuggerPrompt)) << session.describe();
  EXPECT_EQ(terminal.rowText(2), fullRow(debuggerPrompt));
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{2, 69}));

  // In mixed case on disk: the program names it in lower case.
  folder.writeFile("Debug.Com");
  session.type("\r");
  // The next wait is the first colour question, not the prompt again.
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
}

TEST_F(PrerequisitePromptTest, QuitAtTheQuestionEndsTheRunWithThePromptsLeftStanding) {
  PtySession session(options());
  // The row is also the count of prompts: the first Enter brings the prompt again on row 2, and
  // the second brings the continue-or-quit question on row 3.
  for (int row = 1; row <= 2; ++row) {
    ASSERT_TRUE(waitForPrompt(session, debuggerPrompt)) << session.describe();
    ASSERT_EQ(session.terminal().cursor(), (ScreenPosition{row, 69})) << session.describe();
    session.type("\r");
    ASSERT_TRUE(session.waitForResponse()) << session.describe();
  }
  ASSERT_TRUE(waitForPrompt(session, continueOrQuitShown)) << session.describe();
  EXPECT_EQ(session.terminal().cursor(), (ScreenPosition{3, 42}));

  session.type("q\r");
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();

  const auto& terminal = session.terminal();
  EXPECT_EQ(terminal.rowText(1), fullRow(debuggerPrompt));
  EXPECT_EQ(terminal.rowText(2), fullRow(debuggerPrompt));
  EXPECT_EQ(terminal.rowText(3), fullRow(std::string(continueOrQuitShown) + "q"));
  // The glyph is checked as well as the colours, since left-over text in white on black would pass
  // a check of colours alone.
  EXPECT_EQ(terminal.cellsNotMatching({4, 1, screenRows, screenColumns},
                                      [](const ScreenCell& cell) { return cell.glyph == U' ' && whiteOnBlack(cell); }),
            "");
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{5, 1}));
  EXPECT_TRUE(terminal.cursorVisible());
  // The test puts no file in the folder, so a single name here means the program wrote one.
  EXPECT_EQ(folder.fileNames(), std::vector<std::string>{}) << "no script after a quit";
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
}

} // namespace
} // namespace colorsetup
