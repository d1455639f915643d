#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "support/dialogueTexts.h"

#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

// The screens the operator sees while the program is busy, not only those at
// rest: the terminal is fed the program's bytes in pieces cut before each
// escape, and looked at after each piece.

namespace colorsetup {
namespace {

using testing::confirmationPrompt;
using testing::firstQuestion;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::ScreenCell;
using testing::sessionIn;
using testing::SessionOptions;
using testing::VirtualTerminal;
using testing::waitForPrompt;
using testing::waitingMessage;

using Look = std::function<bool(const VirtualTerminal&)>;

// The number of the first piece after which `look` holds, if any does.
std::optional<std::size_t> firstScreenWhere(std::string_view output, const Look& look) {
  VirtualTerminal terminal(screenRows, screenColumns);
  std::size_t piece = 0;
  for (std::size_t start = 0; start < output.size(); ++piece) {
    const std::size_t end = std::min(output.find('\x1b', start + 1), output.size());
    terminal.feed(output.substr(start, end - start));
    if (look(terminal)) {
      return piece;
    }
    start = end;
  }
  return std::nullopt;
}

// `text` at the place, every cell of it in the colours and blink given.
Look textAt(ScreenPosition place, std::string_view text, int foreground, bool blink) {
  return [=](const VirtualTerminal& terminal) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const ScreenCell cell = terminal.cell(place.row, place.column + static_cast<int>(i));
      if (!looksLike(cell, ScreenCell{static_cast<char32_t>(text[i]), foreground, 0, blink})) {
        return false;
      }
    }
    return true;
  };
}

Look rowHolds(int row, std::string_view text) {
  return [=](const VirtualTerminal& terminal) { return terminal.rowText(row).find(text) != std::string::npos; };
}

constexpr int red = 4;
constexpr int green = 2;
constexpr ScreenPosition waitPlace{21, 75};
constexpr ScreenPosition waitingMessagePlace{24, 25};
constexpr std::string_view diskFullReport = "Disk full in line 1330";

class PassingScreensTest : public ::testing::Test {
protected:
  PassingScreensTest() { folder.addPrerequisites(); }

  [[nodiscard]] SessionOptions options() const { return sessionIn(folder.path()); }
  // The first write of the script fails as a full disk does.
  [[nodiscard]] SessionOptions withDiskFull() const {
    SessionOptions options = this->options();
    options.command = {"/usr/bin/env", std::string("LD_PRELOAD=") + COLORSETUP_FAULT_PRELOAD,
                       "COLORSETUP_FAULT=write:1:ENOSPC:newcolor.in", COLORSETUP_BINARY};
    return options;
  }

  // Five empty answers and `reply` to the confirmation.
  static void answerOnePass(PtySession& session, std::string_view reply) {
    for (int question = 0; question < 5; ++question) {
      ASSERT_TRUE(waitForPrompt(session)) << session.describe();
      session.type("\r");
      ASSERT_TRUE(session.waitForResponse()) << session.describe();
    }
    ASSERT_TRUE(waitForPrompt(session, confirmationPrompt)) << session.describe();
    session.type(std::string(reply) + "\r");
  }

  ScratchFolder folder;
};

// Blinking red while the chart is drawn again, and gone at the first question.
TEST_F(PassingScreensTest, WaitStandsAfterAnAnswerOtherThanYes) {
  PtySession session(options());
  answerOnePass(session, "n");
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  EXPECT_TRUE(firstScreenWhere(session.terminalOutput(), textAt(waitPlace, "WAIT", red, true)))
      << "\"WAIT\" never reached the screen";
  EXPECT_FALSE(textAt(waitPlace, "WAIT", red, true)(session.terminal()));
  answerOnePass(session, "y");
  EXPECT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
}

// On row 24 while the script is written, before the finish clears it or a
// failure's report scrolls it up.
TEST_F(PassingScreensTest, TheWaitingMessageStandsWhileTheScriptIsWritten) {
  struct Case {
    const char* name;
    bool diskFull;
  };
  for (const Case& c : {Case{"finish", false}, Case{"disk full", true}}) {
    SCOPED_TRACE(c.name);
    PtySession session(c.diskFull ? withDiskFull() : options());
    answerOnePass(session, "y");
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
    const std::string& output = session.terminalOutput();

    const auto waiting = firstScreenWhere(output, textAt(waitingMessagePlace, waitingMessage, green, true));
    ASSERT_TRUE(waiting) << "the waiting message never stood on row 24";
    const auto scrolled = firstScreenWhere(output, rowHolds(21, waitingMessage));
    const auto reported = firstScreenWhere(output, rowHolds(22, diskFullReport));
    EXPECT_EQ(scrolled.has_value(), c.diskFull);
    EXPECT_EQ(reported.has_value(), c.diskFull);
    if (c.diskFull) {
      EXPECT_LT(*waiting, *scrolled);
      EXPECT_LT(*waiting, *reported);
    } else {
      EXPECT_EQ(session.terminal().rowText(24).find(waitingMessage), std::string::npos) << "the finish clears it";
    }
  }
}

} // namespace
} // namespace colorsetup
