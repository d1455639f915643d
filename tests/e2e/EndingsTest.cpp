/*
 * Ends the program in many ways, by answers, Ctrl-C, failing writes and signals, and checks that
 * the terminal comes back as it was. An Ending holds one way as data and functions: the test
 * prepares the folder, starts the session, brings about the end, compares how the process ended,
 * checks the last screen and then the terminal. The helpers before the table build those
 * functions, and the table is completed by a loop over the signals that share one expectation.
 */
#include "Dialogue.h"
#include "PtySession.h"
#include "RunEnding.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "support/caseName.h"
#include "support/dialogueTexts.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

using testing::acceptDefaults;
using testing::byName;
using testing::continueOrQuitShown;
using testing::debuggerPrompt;
using testing::expectBreakBelow;
using testing::expectFailureReport;
using testing::expectTerminalGivenBack;
using testing::firstQuestion;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::SessionOptions;
using testing::waitForPrompt;

// Waits for the question first, so that the signal arrives while the dialogue holds the terminal
// and not during start-up. A failed assertion leaves this function alone: no signal is sent, and
// the caller carries on.
void signalAtFirstQuestion(PtySession& session, int signal) {
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  session.sendSignal(signal);
}

// The form the table stores: it keeps the signal number by value, because the function is called
// long after the table was built.
std::function<void(PtySession&)> signalAtFirstQuestion(int signal) {
  return [signal](PtySession& session) { signalAtFirstQuestion(session, signal); };
}

// GoogleTest's ASSERT macros return without a value, so they need a void function around them,
// which is also what Ending::end takes.
void finishWithDefaults(PtySession& session) {
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
}

// The signal changes nothing: the run goes on to its finish.
std::function<void(PtySession&)> signalThenFinish(int signal) {
  // The defaults are accepted from the same first question at which the signal arrived, so a run
  // that ended or lost its place there would fail.
  return [signal](PtySession& session) {
    signalAtFirstQuestion(session, signal);
    finishWithDefaults(session);
  };
}

void expectFinished(const PtySession& session) {
  expectFinishReport(session);
}

// Under AddressSanitizer its own handler reports the faults it watches for
// once the program has handed them on, and exits with 1; other signals it
// leaves alone.
ProcessEnd killedBy(int signal) {
#if defined(__SANITIZE_ADDRESS__)
  // SIGABRT, SIGILL and the other signals are not in this list, so they are expected to kill the
  // process in both builds.
  if (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE) {
    return ProcessEnd::exitedWith(1);
  }
#endif
  return {ProcessEnd::Way::killedBySignal, signal};
}

// Rows count from 1. A row shorter than the length asked for is returned whole.
std::string rowStart(const PtySession& session, int row, std::size_t length) {
  return session.terminal().rowText(row).substr(0, length);
}

// The first question still stands and nothing was written after it: the
// row below keeps the preview's row number 18, and the ending's line end
// leaves the cursor at its start.
void expectLeftAtFirstQuestion(const PtySession& session) {
  // The question may stand anywhere in its row, but the row below is compared over its full width,
  // so a single character written after the question would show.
  EXPECT_NE(session.terminal().rowText(21).find(firstQuestion), std::string::npos) << session.describe();
  EXPECT_EQ(session.terminal().rowText(22), "18" + std::string(screenColumns - 2, ' ')) << session.describe();
  EXPECT_EQ(session.terminal().cursor(), (ScreenPosition{22, 1}));
}

// One way to end a run. The functions are used in the order of the fields, with the session
// started after prepare and waited for before lastWords.
struct Ending {
  const char* name;
  // A plain function pointer, as is lastWords, so a lambda given here cannot capture anything.
  void (*prepare)(const ScratchFolder& folder);
  // A std::function, because the functions made for a signal carry its number with them.
  std::function<void(PtySession&)> end;
  // Compared as a whole: an exit with some status and a death by signal are different ends, even
  // with equal numbers.
  ProcessEnd expected;
  void (*lastWords)(const PtySession& session);
  bool writesNoFile = false; // run under a file size limit of nothing

  friend std::ostream& operator<<(std::ostream& out, const Ending& ending) { return out << ending.name; }
};

void withBothFiles(const ScratchFolder& folder) {
  folder.addPrerequisites();
}

// Leaves the folder empty, which makes the program ask for the debugger before any colour
// question.
void withoutFiles(const ScratchFolder&) {}

std::vector<Ending> allEndings() {
  // SIGINT counts as a break by the operator and ends with status 0, like Ctrl-C typed, whereas
  // SIGTERM and SIGHUP must be seen as the cause of death by whoever started the program. SIGXFSZ
  // and SIGPIPE must not end the run at all. The reports of failed writes also come with status 0,
  // so the screen is what tells them from a finished run.
  std::vector<Ending> endings{
      {"finish", withBothFiles, finishWithDefaults, ProcessEnd::exitedWith(0), expectFinished},
      {"quit", withoutFiles,
       [](PtySession& session) {
         // The same prompt is answered twice with an empty line. Waiting for the response in
         // between keeps the second round from starting before the program has taken the first
         // answer.
         for (int prompt = 0; prompt < 2; ++prompt) {
           ASSERT_TRUE(waitForPrompt(session, debuggerPrompt)) << session.describe();
           session.type("\r");
           ASSERT_TRUE(session.waitForResponse()) << session.describe();
         }
         ASSERT_TRUE(waitForPrompt(session, continueOrQuitShown)) << session.describe();
         // No response is awaited after this answer, since the test itself waits for the exit
         // next.
         session.type("q\r");
       },
       ProcessEnd::exitedWith(0),
       [](const PtySession& session) {
         // One column more than the prompt, to take in the echoed q.
         EXPECT_EQ(rowStart(session, 3, continueOrQuitShown.size() + 1), std::string(continueOrQuitShown) + "q");
         EXPECT_EQ(session.terminal().cursor(), (ScreenPosition{5, 1}));
       }},
      {"breakBySignalAtAPrompt", withBothFiles, [](PtySession& session) { signalAtFirstQuestion(session, SIGINT); },
       ProcessEnd::exitedWith(0), [](const PtySession& session) { expectBreakBelow(session, firstQuestion); }},
      {"breakByCtrlCTyped", withBothFiles,
       [](PtySession& session) {
         ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
         // The byte 3 is what Ctrl-C sends. It follows two digits and no carriage return, so the
         // break has to work in the middle of an answer.
         session.type("12\x03");
       },
       ProcessEnd::exitedWith(0), [](const PtySession& session) { expectBreakBelow(session, firstQuestion); }},
      {"failureReport",
       [](const ScratchFolder& folder) {
         folder.addPrerequisites();
         // A folder with the script's name cannot be opened for writing, so the dialogue runs
         // normally and fails when it comes to save.
         std::filesystem::create_directory(folder.path() / "newcolor.in");
       },
       [](PtySession& session) { ASSERT_TRUE(acceptDefaults(session)) << session.describe(); },
       ProcessEnd::exitedWith(0),
       [](const PtySession& session) { expectFailureReport(session, "Disk Media Error in line 1110"); }},
      // Told to end from outside, the run ends as the signal would have ended
      // it, once all is given back.
      {"terminateSignal", withBothFiles, [](PtySession& session) { signalAtFirstQuestion(session, SIGTERM); },
       killedBy(SIGTERM), expectLeftAtFirstQuestion},
      {"hangUpSignal", withBothFiles, [](PtySession& session) { signalAtFirstQuestion(session, SIGHUP); },
       killedBy(SIGHUP), expectLeftAtFirstQuestion},
      // Written into a full file or a closed pipe, the program would get
      // these itself; it takes the failure or the end the write tells.
      {"fileSizeSignal", withBothFiles, signalThenFinish(SIGXFSZ), ProcessEnd::exitedWith(0), expectFinished},
      {"brokenPipeSignal", withBothFiles, signalThenFinish(SIGPIPE), ProcessEnd::exitedWith(0), expectFinished},
      {"fileSizeLimit", withBothFiles, finishWithDefaults, ProcessEnd::exitedWith(0),
       [](const PtySession& session) { expectFailureReport(session, "Disk full in line 1330"); }, true},
  };
  // Any other signal that ends the process ends it at once, with the terminal
  // given back by the handler first.
  for (const auto& [name, signal] : std::initializer_list<std::pair<const char*, int>>{{"segmentationFault", SIGSEGV},
                                                                                       {"abort", SIGABRT},
                                                                                       {"busError", SIGBUS},
                                                                                       {"arithmeticFault", SIGFPE},
                                                                                       {"illegalInstruction", SIGILL},
                                                                                       {"trap", SIGTRAP},
                                                                                       {"badSystemCall", SIGSYS},
                                                                                       {"quitSignal", SIGQUIT},
                                                                                       {"user1", SIGUSR1},
                                                                                       {"user2", SIGUSR2},
                                                                                       {"alarm", SIGALRM},
                                                                                       {"virtualAlarm", SIGVTALRM},
                                                                                       {"profilingAlarm", SIGPROF},
                                                                                       {"processorTimeLimit", SIGXCPU},
                                                                                       {"stackFault", SIGSTKFLT},
                                                                                       {"pollable", SIGPOLL},
                                                                                       {"powerFailure", SIGPWR},
                                                                                       {"realTime", SIGRTMIN},
                                                                                       {"lastRealTime", SIGRTMAX}}) {
    // The last screen is not checked for these. What counts is that the process died of this very
    // signal, or ended as killedBy() expects under AddressSanitizer, and that the terminal was
    // given back.
    endings.push_back(
        {name, withBothFiles, signalAtFirstQuestion(signal), killedBy(signal), [](const PtySession&) {}, false});
  }
  return endings;
}

class EndingsTest : public ::testing::TestWithParam<Ending> {};

// However a run ends, the shell gets its terminal back as it left it.
TEST_P(EndingsTest, GivesTheTerminalBackAsItWas) {
  const Ending& ending = GetParam();
  ScratchFolder folder;
  // Has to come before the session, which starts the program in this folder.
  ending.prepare(folder);
  SessionOptions options;
  options.folder = folder.path();
  if (ending.writesNoFile) {
    // The shell sets the limit and then replaces itself with the program, so signals and the exit
    // status are the program's own. The word after the script becomes $0, here the program's path,
    // and the quotes keep it whole if it holds spaces. The limit concerns files, not terminals, so
    // the dialogue can still be drawn.
    options.command = {"/bin/sh", "-c", "ulimit -f 0 && exec \"$0\"", COLORSETUP_BINARY};
  }
  PtySession session(options);

  ending.end(session);
  // The checks below need the final screen, so they wait for the exit; with the wrong end they are
  // skipped, as their expectations belong to the right one.
  ASSERT_EQ(session.waitForExit(), ending.expected) << session.describe();
  ending.lastWords(session);
  expectTerminalGivenBack(session);
}

// The names in the table become test names, so they must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(EveryWay, EndingsTest, ::testing::ValuesIn(allEndings()), byName);

} // namespace
} // namespace colorsetup
