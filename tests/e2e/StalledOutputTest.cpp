#include "Dialogue.h"
#include "PtySession.h"
#include "RunEnding.h"
#include "ScratchFolder.h"
#include "support/dialogueTexts.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <tuple>
#include <unistd.h>

namespace colorsetup {
namespace {

using namespace std::chrono_literals;
using testing::expectBreakBelow;
using testing::expectTerminalGivenBack;
using testing::firstQuestion;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::secondQuestion;
using testing::sessionIn;
using testing::waitForPrompt;

// The two ways a terminal stops taking the program's output.
enum class StallWay {
  // Output stopped on the line, as flow control does.
  flowControl,
  // The terminal reads nothing more, and what the line buffers fills up.
  notReading,
};

class Stall {
public:
  Stall(PtySession& session, StallWay way)
      : session_(session), way_(way),
        terminal_(::open(("/proc/" + std::to_string(session.pid()) + "/fd/1").c_str(), O_RDWR | O_NOCTTY)) {
    EXPECT_GE(terminal_, 0) << "the program's terminal cannot be opened";
    if (way_ == StallWay::flowControl) {
      EXPECT_EQ(::tcflow(terminal_, TCOOFF), 0);
    } else {
      session_.stopReading();
    }
  }
  ~Stall() {
    release();
    ::close(terminal_);
  }
  Stall(const Stall&) = delete;
  Stall& operator=(const Stall&) = delete;
  Stall(Stall&&) = delete;
  Stall& operator=(Stall&&) = delete;

  void release() {
    if (way_ == StallWay::flowControl) {
      ::tcflow(terminal_, TCOON);
    } else {
      session_.resumeReading();
    }
  }

  // The program has read all that was typed and sleeps, which with its
  // output stopped can only be in waiting for it.
  [[nodiscard]] bool programWaitsForOutput() const {
    int unread = -1;
    std::ifstream stat("/proc/" + std::to_string(session_.pid()) + "/stat");
    std::string pid;
    std::string command;
    char state = '?';
    stat >> pid >> command >> state;
    return ::ioctl(terminal_, FIONREAD, &unread) == 0 && unread == 0 && state == 'S' && !session_.outputFlows();
  }

private:
  PtySession& session_;
  StallWay way_;
  int terminal_;
};

// At the first question the terminal stalls, and Enter makes the program draw
// its answer and the second question, which cannot go out.
std::unique_ptr<Stall> stallWhileDrawing(PtySession& session, StallWay way) {
  EXPECT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  auto stall = std::make_unique<Stall>(session, way);
  session.type("\r");
  EXPECT_TRUE(session.waitFor([&] { return stall->programWaitsForOutput(); })) << "the program never drew";
  return stall;
}

std::unique_ptr<PtySession> startAtFirstQuestion(const ScratchFolder& folder) {
  folder.addPrerequisites();
  return std::make_unique<PtySession>(sessionIn(folder.path()));
}

std::string wayName(StallWay way) {
  return way == StallWay::flowControl ? "flowControl" : "notReading";
}

std::ostream& operator<<(std::ostream& out, StallWay way) {
  return out << wayName(way);
}

using EndCase = std::tuple<StallWay, int>;

class EndWhileStalledTest : public ::testing::TestWithParam<EndCase> {};

// Told to end, the program gives up the output it cannot send and ends, with
// the line settings given back; the cursor and colours it could not send.
TEST_P(EndWhileStalledTest, GivesUpTheOutputAndEnds) {
  const auto [way, signal] = GetParam();
  const ScratchFolder folder;
  const auto session = startAtFirstQuestion(folder);
  const auto stall = stallWhileDrawing(*session, way);
  session->sendSignal(signal);
  ASSERT_EQ(session->waitForExit(), (ProcessEnd{ProcessEnd::Way::killedBySignal, signal})) << session->describe();
  EXPECT_EQ(session->lineSettings(), session->lineSettingsAtStart());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndWhileStalledTest,
                         ::testing::Combine(::testing::Values(StallWay::flowControl, StallWay::notReading),
                                            ::testing::Values(SIGTERM, SIGHUP)),
                         [](const ::testing::TestParamInfo<EndCase>& param) {
                           return wayName(std::get<0>(param.param)) + "_" + sigabbrev_np(std::get<1>(param.param));
                         });

class BreakWhileStalledTest : public ::testing::TestWithParam<StallWay> {};

// A break waits until the output can go on, and is taken at the next prompt.
TEST_P(BreakWhileStalledTest, WaitsForTheOutputToGoOn) {
  const ScratchFolder folder;
  const auto session = startAtFirstQuestion(folder);
  const auto stall = stallWhileDrawing(*session, GetParam());
  session->sendSignal(SIGINT);
  session->waitFor([] { return false; }, 300ms);
  ASSERT_FALSE(session->ended()) << session->describe();
  EXPECT_TRUE(stall->programWaitsForOutput());
  stall->release();
  ASSERT_EQ(session->waitForExit(), ProcessEnd::exitedWith(0)) << session->describe();
  expectBreakBelow(*session, secondQuestion);
  expectTerminalGivenBack(*session);
}

INSTANTIATE_TEST_SUITE_P(Ways, BreakWhileStalledTest, ::testing::Values(StallWay::flowControl, StallWay::notReading),
                         [](const ::testing::TestParamInfo<StallWay>& param) { return wayName(param.param); });

} // namespace
} // namespace colorsetup
