/*
 * Tests the pseudo-terminal session on its own, with short shell scripts and env as the child.
 * Each test sets the options, starts the child by constructing the session, and reads its end, its
 * screen, its piped streams or its line settings. What the child writes through the terminal comes
 * back with \r\n, while a pipe keeps the bare \n, and the expected texts rely on that difference.
 */
#include "PtySession.h"

#include "ScratchFolder.h"

#include <csignal>
#include <gtest/gtest.h>

namespace colorsetup {
namespace {

using namespace std::chrono_literals;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::SessionOptions;

// A shell command in place of the program, so that the session can be tested
// on its own.
SessionOptions shell(const std::string& script) {
  SessionOptions options;
  // The whole script is one argument, and $$ in it is the process number of this shell.
  options.command = {"/bin/sh", "-c", script};
  return options;
}

TEST(PtySessionTest, ReportsHowTheChildEnded) {
  {
    PtySession session(shell("exit 3"));
    EXPECT_EQ(session.waitForExit(), ProcessEnd::exitedWith(3));
  }
  {
    // The shell signals itself, so the end must be told as a signal and not as an exit status.
    PtySession session(shell("kill -TERM $$"));
    EXPECT_EQ(session.waitForExit(), (ProcessEnd{ProcessEnd::Way::killedBySignal, SIGTERM}));
  }
  {
    // The child outlasts the wait of 200 ms, which then gives an empty ProcessEnd. The description
    // must show that the session killed the child with signal 9, which a process cannot catch.
    PtySession session(shell("sleep 30"));
    EXPECT_EQ(session.waitForExit(200ms), ProcessEnd{});
    EXPECT_NE(session.describe().find("killed by signal 9"), std::string::npos) << session.describe();
  }
}

TEST(PtySessionTest, StartsTheChildInAFreshSessionOnTheTerminal) {
  ScratchFolder folder;
  // Each command proves one thing: the window size, the working folder, the terminal on input and
  // output, a session number equal to the shell's own process number, and, by the write to
  // /dev/tty, a controlling terminal.
  SessionOptions options = shell("stty size; pwd; [ -t 0 ] && [ -t 1 ] && echo ttys; "
                                 "[ \"$(ps -o sid= -p $$)\" -eq $$ ] && echo leader; echo tty >/dev/tty");
  options.rows = 30;
  options.columns = 100;
  options.folder = folder.path();
  PtySession session(options);
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  const std::string expected = "30 100\r\n" + folder.path().string() + "\r\nttys\r\nleader\r\ntty\r\n";
  EXPECT_EQ(session.terminalOutput(), expected);
}

TEST(PtySessionTest, GivesTheChildOnlyTheNamedVariables) {
  ScratchFolder folder;
  SessionOptions options;
  options.command = {"/usr/bin/env"};
  options.folder = folder.path();
  options.outputIsTerminal = false;
  {
    PtySession session(options);
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
    // The whole output is compared, so a variable inherited from the test run fails this as surely
    // as a missing one.
    EXPECT_EQ(session.pipedOutput(), "TERM=xterm-256color\nLC_ALL=C.UTF-8\nPATH=/usr/local/bin:/usr/bin:/bin\nHOME=" +
                                         folder.path().string() + "\n");
  }
  // The same options are changed step by step: TERM goes away here and stays away in the last run,
  // where only PATH and HOME are left.
  options.term = std::nullopt;
  options.colorterm = "truecolor";
  options.locale = "en_US.ISO-8859-1";
  options.localePath = "/locales";
  {
    PtySession session(options);
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
    EXPECT_EQ(session.pipedOutput(), "COLORTERM=truecolor\nLC_ALL=en_US.ISO-8859-1\nLOCPATH=/locales\nPATH=/usr/local/"
                                     "bin:/usr/bin:/bin\nHOME=" +
                                         folder.path().string() + "\n");
  }
  options.colorterm = std::nullopt;
  options.locale = std::nullopt;
  options.localePath = std::nullopt;
  {
    PtySession session(options);
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
    EXPECT_EQ(session.pipedOutput(), "PATH=/usr/local/bin:/usr/bin:/bin\nHOME=" + folder.path().string() + "\n");
  }
}

TEST(PtySessionTest, KeepsPipedStreamsApartFromTheTerminal) {
  // Each echo takes another way out, so a mixed-up stream shows in the wrong text. /dev/tty still
  // reaches the terminal although all three standard streams are piped.
  SessionOptions options = shell("[ -t 0 ] || echo input; echo output; echo errors >&2; echo screen >/dev/tty");
  options.inputIsTerminal = false;
  options.outputIsTerminal = false;
  options.errorsToTerminal = false;
  PtySession session(options);
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  EXPECT_EQ(session.pipedOutput(), "input\noutput\n");
  EXPECT_EQ(session.pipedErrors(), "errors\n");
  EXPECT_EQ(session.terminalOutput(), "screen\r\n");
}

TEST(PtySessionTest, TypesIntoTheChildAndWaitsForItsAnswer) {
  // Echo is turned off before "ready" is printed, so nothing typed after that wait appears by
  // itself. The child's three lines therefore stand on rows 1 to 3, and "then:second" must be at
  // row 3, column 1.
  PtySession session(shell(R"(stty -echo; echo ready; read line; echo "got:$line"; read line; echo "then:$line")"));
  ASSERT_TRUE(session.waitForText("ready")) << session.describe();
  session.type("first\r");
  ASSERT_TRUE(session.waitForText("got:first")) << session.describe();
  session.type("second");
  session.press(VTERM_KEY_ENTER);
  EXPECT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  EXPECT_EQ(session.terminal().find("then:second"), (ScreenPosition{3, 1})) << session.describe();
  // The child has ended, so the text can no longer come; the wait must give false.
  EXPECT_FALSE(session.waitForText("never shown", 300ms));
}

TEST(PtySessionTest, PassesTheTerminalsAnswersBack) {
  // The child moves the cursor to row 2, column 3 and asks for its position. The answer, ESC
  // [2;3R, is six bytes without a newline, so dd reads exactly six and -icanon is needed to get
  // them at all. The escape character is printed as E to make the answer visible on row 5.
  PtySession session(shell("stty -echo -icanon; printf '\\033[2;3H\\033[6n'; reply=$(dd bs=1 count=6 2>/dev/null); "
                           "printf '\\033[5;1H'; printf %s \"$reply\" | tr '\\033' E"));
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  EXPECT_EQ(session.terminal().find("E[2;3R"), (ScreenPosition{5, 1})) << session.describe();
}

TEST(PtySessionTest, TellsWhetherTheLineSettingsCameBack) {
  {
    PtySession session(shell("saved=$(stty -g); stty raw -echo; stty \"$saved\""));
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
    EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
  }
  {
    // Line settings belong to the terminal and not to the process, so they stay changed after the
    // child has ended.
    PtySession session(shell("stty raw -echo"));
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
    EXPECT_NE(session.lineSettings(), session.lineSettingsAtStart());
    EXPECT_EQ(session.lineSettingsAtStart().localModes & ECHO, ECHO);
    EXPECT_EQ(session.lineSettings().localModes & ECHO, 0U);
  }
}

TEST(PtySessionTest, ResizesAndSignalsTheChild) {
  // A shell runs a trap only after its current command ends, so the short sleeps let it answer a
  // resize soon. "30 100" can come only from the trap, which proves both the signal and the new
  // size. SIGTERM has no trap and ends the shell.
  PtySession session(shell("trap 'stty size' WINCH; echo ready; while :; do sleep 0.05; done"));
  ASSERT_TRUE(session.waitForText("ready")) << session.describe();
  session.resize(30, 100);
  ASSERT_TRUE(session.waitForText("30 100")) << session.describe();
  EXPECT_EQ(session.terminal().columns(), 100);
  session.sendSignal(SIGTERM);
  EXPECT_EQ(session.waitForExit(), (ProcessEnd{ProcessEnd::Way::killedBySignal, SIGTERM})) << session.describe();
}

} // namespace
} // namespace colorsetup
