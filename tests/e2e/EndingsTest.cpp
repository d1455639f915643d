#include "Dialogue.h"
#include "PtySession.h"
#include "RunEnding.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "support/dialogueTexts.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace colorsetup {
namespace {

using testing::continueOrQuitShown;
using testing::firstQuestion;
using namespace std::chrono_literals;
using testing::acceptDefaults;
using testing::CursorShape;
using testing::expectFailureReport;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::ScreenCell;
using testing::SessionOptions;
using testing::terminalDefaultColor;
using testing::waitForPrompt;

constexpr std::string_view secondQuestion = "Choose the Protected Data and Cursor Color";
constexpr std::string_view debuggerPrompt = "DEBUG.COM must be on the default drive.";

// True once `condition` holds, polled; false after a few seconds.
bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Whether the process waits inside a write, as the kernel tells it.
bool waitsInWrite(pid_t process) {
  std::ifstream syscall("/proc/" + std::to_string(process) + "/syscall");
  long number = -1;
  return syscall >> number && number == SYS_write;
}

// Stops the terminal's output to the program, as the operator's terminal
// does when it cannot keep up: the program's next write waits, whatever it
// was drawing. Let go, the output flows again.
class HeldOutput {
public:
  explicit HeldOutput(pid_t program)
      : terminal_(::open(("/proc/" + std::to_string(program) + "/fd/1").c_str(), O_RDWR | O_NOCTTY)) {
    EXPECT_GE(terminal_, 0) << "the program's terminal cannot be opened";
    EXPECT_EQ(::tcflow(terminal_, TCOOFF), 0);
  }
  ~HeldOutput() {
    letGo();
    ::close(terminal_);
  }
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;
  HeldOutput(HeldOutput&&) = delete;
  HeldOutput& operator=(HeldOutput&&) = delete;

  void letGo() const { ::tcflow(terminal_, TCOON); }

private:
  int terminal_;
};

// At the first question, Enter: the program draws its answer and the second
// question, and `signal` comes while that drawing is on its way out.
void signalWhileDrawing(PtySession& session, int signal) {
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  const HeldOutput held(session.pid());
  session.type("\r");
  ASSERT_TRUE(eventually([&] { return waitsInWrite(session.pid()); })) << "the program never drew";
  session.sendSignal(signal);
  held.letGo();
}

void signalAtFirstQuestion(PtySession& session, int signal) {
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  session.sendSignal(signal);
}

// Under AddressSanitizer its own handler reports the signal the program has
// handed on, and exits with 1; an abort it leaves alone.
ProcessEnd killedBy(int signal) {
#if defined(__SANITIZE_ADDRESS__)
  if (signal != SIGABRT) {
    return ProcessEnd::exitedWith(1);
  }
#endif
  return {ProcessEnd::Way::killedBySignal, signal};
}

std::string rowStart(const PtySession& session, int row, std::size_t length) {
  return session.terminal().rowText(row).substr(0, length);
}

// "*Break*" in column 1 below the row of the question where the break was
// taken; the question's row still shows it.
void expectBreakBelow(const PtySession& session, std::string_view question) {
  EXPECT_NE(session.terminal().rowText(21).find(question), std::string::npos) << session.describe();
  EXPECT_EQ(rowStart(session, 22, 8), "*Break* ") << session.describe();
}

// The first question still stands and nothing was written after it: the
// row below keeps the preview's row number 18, and the ending's line end
// leaves the cursor at its start.
void expectLeftAtFirstQuestion(const PtySession& session) {
  EXPECT_NE(session.terminal().rowText(21).find(firstQuestion), std::string::npos) << session.describe();
  EXPECT_EQ(session.terminal().rowText(22), "18" + std::string(screenColumns - 2, ' ')) << session.describe();
  EXPECT_EQ(session.terminal().cursor(), (ScreenPosition{22, 1}));
}

struct Ending {
  const char* name;
  void (*prepare)(const ScratchFolder& folder);
  void (*end)(PtySession& session);
  ProcessEnd expected;
  void (*lastWords)(const PtySession& session);

  friend std::ostream& operator<<(std::ostream& out, const Ending& ending) { return out << ending.name; }
};

void withBothFiles(const ScratchFolder& folder) {
  folder.addPrerequisites();
}

void withoutFiles(const ScratchFolder&) {}

std::vector<Ending> allEndings() {
  return {
      {"finish", withBothFiles, [](PtySession& session) { ASSERT_TRUE(acceptDefaults(session)) << session.describe(); },
       ProcessEnd::exitedWith(0),
       [](const PtySession& session) {
         EXPECT_EQ(session.terminal().cursor(), (ScreenPosition{2, 1}));
       }},
      {"quit", withoutFiles,
       [](PtySession& session) {
         for (int prompt = 0; prompt < 2; ++prompt) {
           ASSERT_TRUE(waitForPrompt(session, debuggerPrompt)) << session.describe();
           session.type("\r");
           ASSERT_TRUE(session.waitForResponse()) << session.describe();
         }
         ASSERT_TRUE(waitForPrompt(session, continueOrQuitShown)) << session.describe();
         session.type("q\r");
       },
       ProcessEnd::exitedWith(0),
       [](const PtySession& session) {
         EXPECT_EQ(rowStart(session, 3, continueOrQuitShown.size() + 1), std::string(continueOrQuitShown) + "q");
         EXPECT_EQ(session.terminal().cursor(), (ScreenPosition{5, 1}));
       }},
      {"breakBySignalAtAPrompt", withBothFiles, [](PtySession& session) { signalAtFirstQuestion(session, SIGINT); },
       ProcessEnd::exitedWith(0), [](const PtySession& session) { expectBreakBelow(session, firstQuestion); }},
      {"breakByCtrlCTyped", withBothFiles,
       [](PtySession& session) {
         ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
         session.type("12\x03");
       },
       ProcessEnd::exitedWith(0), [](const PtySession& session) { expectBreakBelow(session, firstQuestion); }},
      // The break waits for the next prompt, after the Enter typed before it.
      {"breakWhileDrawing", withBothFiles, [](PtySession& session) { signalWhileDrawing(session, SIGINT); },
       ProcessEnd::exitedWith(0), [](const PtySession& session) { expectBreakBelow(session, secondQuestion); }},
      {"failureReport",
       [](const ScratchFolder& folder) {
         folder.addPrerequisites();
         std::filesystem::create_directory(folder.path() / "newcolor.in");
       },
       [](PtySession& session) { ASSERT_TRUE(acceptDefaults(session)) << session.describe(); },
       ProcessEnd::exitedWith(0),
       [](const PtySession& session) { expectFailureReport(session, "Disk Media Error in line 1400"); }},
      {"terminateSignal", withBothFiles, [](PtySession& session) { signalAtFirstQuestion(session, SIGTERM); },
       ProcessEnd::exitedWith(0), expectLeftAtFirstQuestion},
      {"terminateSignalWhileDrawing", withBothFiles, [](PtySession& session) { signalWhileDrawing(session, SIGTERM); },
       ProcessEnd::exitedWith(0),
       [](const PtySession& session) {
         EXPECT_NE(session.terminal().rowText(21).find(secondQuestion), std::string::npos) << session.describe();
       }},
      {"hangUpSignal", withBothFiles, [](PtySession& session) { signalAtFirstQuestion(session, SIGHUP); },
       ProcessEnd::exitedWith(0), expectLeftAtFirstQuestion},
      // A fatal signal ends the process at once, with the terminal given back
      // by the handler.
      {"segmentationFault", withBothFiles, [](PtySession& session) { signalAtFirstQuestion(session, SIGSEGV); },
       killedBy(SIGSEGV), [](const PtySession&) {}},
      {"abort", withBothFiles, [](PtySession& session) { signalAtFirstQuestion(session, SIGABRT); }, killedBy(SIGABRT),
       [](const PtySession&) {}},
      {"busError", withBothFiles, [](PtySession& session) { signalAtFirstQuestion(session, SIGBUS); }, killedBy(SIGBUS),
       [](const PtySession&) {}},
      {"arithmeticFault", withBothFiles, [](PtySession& session) { signalAtFirstQuestion(session, SIGFPE); },
       killedBy(SIGFPE), [](const PtySession&) {}},
  };
}

class EndingsTest : public ::testing::TestWithParam<Ending> {};

// However a run ends, the shell gets its terminal back as it left it: the
// same line settings, the cursor shown in the terminal's own shape, the
// cursor keys in their normal mode, and the terminal's own colours for what
// it writes next.
TEST_P(EndingsTest, GivesTheTerminalBackAsItWas) {
  const Ending& ending = GetParam();
  ScratchFolder folder;
  ending.prepare(folder);
  SessionOptions options;
  options.folder = folder.path();
  PtySession session(options);

  ending.end(session);
  ASSERT_EQ(session.waitForExit(), ending.expected) << session.describe();
  ending.lastWords(session);

  auto& terminal = session.terminal();
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorShape(), CursorShape::block);
  EXPECT_TRUE(terminal.cursorBlinks());
  EXPECT_EQ(terminal.pressKey(VTERM_KEY_LEFT), "\x1b[D");
  const ScreenPosition cursor = terminal.cursor();
  terminal.feed("$");
  EXPECT_EQ(terminal.cell(cursor.row, cursor.column), (ScreenCell{U'$', terminalDefaultColor, terminalDefaultColor}));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, EndingsTest, ::testing::ValuesIn(allEndings()),
                         [](const ::testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

} // namespace
} // namespace colorsetup
