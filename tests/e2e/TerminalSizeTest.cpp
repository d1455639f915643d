#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedScript.h"
#include "support/dialogueTexts.h"

#include <array>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

using testing::acceptDefaults;
using testing::differences;
using testing::expectedScript;
using testing::firstQuestion;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::SessionOptions;
using testing::waitForPrompt;

constexpr int shownRows = 24;

struct SizedRun {
  explicit SizedRun(int rows) {
    folder.addPrerequisites();
    SessionOptions options;
    options.rows = rows;
    options.folder = folder.path();
    // The report after the finish names each run's own scratch folder.
    options.command.emplace_back("--quiet");
    session.emplace(options);
  }
  ScratchFolder folder;
  std::optional<PtySession> session;
};

// The same keys in an 80x25 and an 80x24 terminal: the five questions
// answered with Enter twice, the first confirmation refused and the second
// given. At every prompt and at the end the 24 rows show rows 1 to 24 of the
// 25, and the script is the same.
TEST(TerminalSizeTest, RunsTheWholeDialogueShowingRowsOneTo24) {
  SizedRun tall(screenRows);
  SizedRun low(shownRows);
  for (const std::string_view answer : {"", "", "", "", "", "n", "", "", "", "", "", "y"}) {
    SCOPED_TRACE("before the answer \"" + std::string(answer) + "\"");
    ASSERT_TRUE(waitForPrompt(*tall.session)) << tall.session->describe();
    ASSERT_TRUE(waitForPrompt(*low.session)) << low.session->describe();
    EXPECT_EQ(differences(tall.session->terminal(), low.session->terminal(), shownRows), "") << low.session->describe();
    tall.session->type(std::string(answer) + "\r");
    low.session->type(std::string(answer) + "\r");
  }
  ASSERT_EQ(tall.session->waitForExit(), ProcessEnd::exitedWith(0)) << tall.session->describe();
  ASSERT_EQ(low.session->waitForExit(), ProcessEnd::exitedWith(0)) << low.session->describe();
  EXPECT_EQ(differences(tall.session->terminal(), low.session->terminal(), shownRows), "") << low.session->describe();
  EXPECT_EQ(low.folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
  EXPECT_EQ(low.folder.readFile("newcolor.in"), tall.folder.readFile("newcolor.in"));
  EXPECT_EQ(low.session->lineSettings(), low.session->lineSettingsAtStart());
}

constexpr std::array<std::string_view, 3> noticeAt60x20{
    "colorsetup needs a terminal of at least 80 columns and 24",
    "rows (this one has 60x20). Enlarge it, or press Ctrl+C to",
    "leave.",
};

SessionOptions sixtyByTwenty(const ScratchFolder& folder) {
  SessionOptions options;
  options.rows = 20;
  options.columns = 60;
  options.folder = folder.path();
  return options;
}

void expectNotice(PtySession& session) {
  ASSERT_TRUE(session.waitForText("leave.")) << session.describe();
  for (std::size_t line = 0; line < noticeAt60x20.size(); ++line) {
    EXPECT_EQ(session.terminal().rowText(static_cast<int>(line) + 1),
              std::string(noticeAt60x20.at(line)) + std::string(60 - noticeAt60x20.at(line).size(), ' '));
  }
  EXPECT_FALSE(session.terminal().cursorVisible());
}

// Below 80x24 the notice wraps at the blanks and says how to leave; Ctrl+C
// leaves, and the shell's prompt comes on a line of its own.
TEST(TerminalSizeTest, TheNoticeOfASmallTerminalTellsHowToLeave) {
  ScratchFolder folder;
  folder.addPrerequisites();
  PtySession session(sixtyByTwenty(folder));
  expectNotice(session);

  session.type("\x03");
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
  EXPECT_TRUE(session.terminal().cursorVisible());
  EXPECT_EQ(session.terminal().cursor(), (ScreenPosition{4, 1})) << session.describe();
  EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV"}));
}

// Keys typed while the notice stands wait in their order; once the terminal
// is large enough the whole screen comes back with them.
TEST(TerminalSizeTest, KeysTypedAtTheNoticeWaitForTheScreen) {
  ScratchFolder folder;
  folder.addPrerequisites();
  PtySession session(sixtyByTwenty(folder));
  expectNotice(session);
  session.type("1");
  session.type("2");
  EXPECT_FALSE(session.waitForResponse(std::chrono::milliseconds(300))) << session.describe();

  session.resize(shownRows, screenColumns);
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  EXPECT_EQ(session.terminal().rowText(21).substr(60, 3), "12 ") << session.describe();
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{.protectedCell = 12}));
}

} // namespace
} // namespace colorsetup
