#include "Dialogue.h"
#include "PtySession.h"
#include "RunEnding.h"
#include "ScratchFolder.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedScript.h"
#include "support/caseName.h"
#include "support/dialogueTexts.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

using testing::acceptDefaults;
using testing::byName;
using testing::expectedScript;
using testing::expectOrdinaryEnding;
using testing::firstQuestion;
using testing::PtySession;
using testing::ScratchFolder;
using testing::SessionOptions;
using testing::waitForPrompt;

// Stopped, as the kernel tells it: state T in /proc/PID/stat.
bool isStopped(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t afterName = line.rfind(')');
  return afterName != std::string::npos && line.substr(afterName, 4) == ") T ";
}

std::vector<std::string> rowsOf(const PtySession& session) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screenRows; ++row) {
    rows.push_back(session.terminal().rowText(row));
  }
  return rows;
}

constexpr cc_t ctrlY = 0x19;

struct SuspendKey {
  const char* name;
  std::optional<cc_t> setting; // as `stty susp` leaves it; nothing for Ctrl+Z
  const char* bytes;

  friend std::ostream& operator<<(std::ostream& out, const SuspendKey& key) { return out << key.name; }
};

// A folder with both files, and the session in it with the suspend key set.
class SuspendTest : public ::testing::TestWithParam<SuspendKey> {
protected:
  void SetUp() override { folder.addPrerequisites(); }

  [[nodiscard]] SessionOptions options() const {
    SessionOptions options;
    options.folder = folder.path();
    options.suspendCharacter = GetParam().setting;
    return options;
  }

  ScratchFolder folder;
};

// Types "1" at the first question; `expected` gets the rows as they stand
// once a "2" follows.
void startTwelve(PtySession& session, std::vector<std::string>& expected) {
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  session.type("1");
  ASSERT_TRUE(session.waitForResponse()) << session.describe();
  expected = rowsOf(session);
  const std::size_t answer = expected.at(20).find("1 ");
  ASSERT_NE(answer, std::string::npos) << session.describe();
  expected.at(20).at(answer + 1) = '2';
}

// The program as the job of a shell with job control: the shell tells the
// status of the stopped job, stops itself so that the test can look at the
// terminal as the shell has it, and once continued brings the job back with
// `fg`.
SessionOptions asShellJob(SessionOptions options) {
  options.command = {"/bin/sh", "-c", R"(set -m; "$0"; echo "status $?"; kill -STOP $$; fg)", COLORSETUP_BINARY};
  return options;
}

// The terminal's suspend key stops the program as a shell's job, by the
// signal a shell expects: the shell gets its own line settings and the
// cursor back, `fg` draws the screen again as it was, and the key typed
// right behind the suspend key is still there for the prompt.
TEST_P(SuspendTest, TheSuspendKeyStopsTheJobUntilFgRepaints) {
  PtySession session(asShellJob(options()));
  std::vector<std::string> expected;
  ASSERT_NO_FATAL_FAILURE(startTwelve(session, expected));

  session.type(std::string(GetParam().bytes) + "2");
  ASSERT_TRUE(session.waitFor([&] { return isStopped(session.pid()); })) << session.describe();
  EXPECT_TRUE(session.terminal().screenText().find("status 148") != std::string::npos) << session.describe();
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
  EXPECT_TRUE(session.terminal().cursorVisible());
  session.terminal().feed("\x1b[H\x1b[2J$ jobs\r\n[1]+  Stopped    colorsetup\r\n$ fg\r\n");

  session.sendSignal(SIGCONT);
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  EXPECT_EQ(rowsOf(session), expected) << session.describe();

  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{.protectedCell = 12}));
}

// A window resized while the job is stopped tells only the shell, whose turn
// at the terminal it is: `fg` brings the job back at the new size all the
// same, first too small for the grid, then large enough again.
TEST(SuspendTest, FgAfterAResizeWhileStoppedDrawsForTheNewSize) {
  ScratchFolder folder;
  folder.addPrerequisites();
  SessionOptions options;
  options.folder = folder.path();
  PtySession session(asShellJob(options));
  std::vector<std::string> expected;
  ASSERT_NO_FATAL_FAILURE(startTwelve(session, expected));

  session.type("\x1a");
  ASSERT_TRUE(session.waitFor([&] { return isStopped(session.pid()); })) << session.describe();
  session.resize(20, 60);
  session.terminal().feed("\x1b[H\x1b[2J$ fg\r\n");
  session.sendSignal(SIGCONT);
  ASSERT_TRUE(session.waitForText("(this one has 60x20)")) << session.describe();

  session.resize(screenRows, screenColumns);
  session.type("2");
  ASSERT_TRUE(session.waitFor([&] { return rowsOf(session) == expected; })) << session.describe();
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{.protectedCell = 12}));
}

// Started with no shell to continue it (a terminal window's own command, a
// remote command), the program is not stopped, which would hang it for
// good: it gives the terminal back for a moment and goes on.
TEST_P(SuspendTest, WithoutJobControlTheProgramGoesOn) {
  PtySession session(options());
  std::vector<std::string> expected;
  ASSERT_NO_FATAL_FAILURE(startTwelve(session, expected));

  session.type(GetParam().bytes);
  ASSERT_TRUE(session.waitForResponse()) << session.describe();
  session.type("2");
  ASSERT_TRUE(session.waitFor([&] { return rowsOf(session) == expected; })) << session.describe();
  EXPECT_FALSE(isStopped(session.pid()));

  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{.protectedCell = 12}));
}

INSTANTIATE_TEST_SUITE_P(Keys, SuspendTest,
                         ::testing::Values(SuspendKey{"CtrlZ", std::nullopt, "\x1a"},
                                           SuspendKey{"CtrlY", ctrlY, "\x19"}),
                         byName);

// Where the suspend key is another, Ctrl+Z is a character like the others,
// also where the terminal's description names it a key of its own (linux).
TEST(SuspendTest, WithAnotherSuspendKeyCtrlZIsTypedAsCode26) {
  for (const char* term : {"xterm-256color", "linux"}) {
    SCOPED_TRACE(term);
    ScratchFolder folder;
    folder.addPrerequisites();
    SessionOptions options;
    options.folder = folder.path();
    options.term = term;
    options.suspendCharacter = ctrlY;
    PtySession session(options);
    ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
    session.type("1\x1a");
    ASSERT_TRUE(session.waitFor([&] { return session.terminal().rowText(21).find("1\u2192 ") != std::string::npos; }))
        << session.describe();
    EXPECT_FALSE(isStopped(session.pid()));
  }
}

} // namespace
} // namespace colorsetup
