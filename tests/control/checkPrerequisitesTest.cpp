#include "control/checkPrerequisites.h"

#include "input/LineInput.h"
#include "ports/Failure.h"
#include "ports/RunEnded.h"
#include "screen/TextScreen.h"
#include "support/MemoryDisk.h"
#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/ScriptedKeyboard.h"
#include "support/dialogueTexts.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

using testing::continueOrQuit;
using testing::debuggerPrompt;
using testing::driverPrompt;
using testing::MemoryDisk;
using testing::MemoryDisplay;
using testing::RecordingSpeaker;
using testing::ScriptedKeyboard;

constexpr std::string_view debugger = "debug.com";
constexpr std::string_view driver = "ibm0colo.drv";

// Notes every file test, in order, and leaves the rest to the memory disk:
// D for "debug.com", R for "ibm0colo.drv", any other name in brackets, and
// a read, which the check never needs, as "read" and the name in brackets.
class ProbeLog : public Disk {
public:
  explicit ProbeLog(Disk& disk) : disk_(disk) {}
  void probeFile(std::string_view name) override {
    if (name == debugger) {
      probes += 'D';
    } else if (name == driver) {
      probes += 'R';
    } else {
      probes.append("[").append(name).append("]");
    }
    disk_.probeFile(name);
  }
  std::vector<std::uint8_t> readFile(std::string_view name, std::size_t limit) override {
    probes.append("read[").append(name).append("]");
    return disk_.readFile(name, limit);
  }
  std::unique_ptr<ReplacementFile> createReplacement(std::string_view name) override {
    return disk_.createReplacement(name);
  }
  bool sameFile(std::string_view name, std::string_view replaced) override {
    probes.append("same[").append(name).append("]");
    return disk_.sameFile(name, replaced);
  }

  std::string probes;

private:
  Disk& disk_;
};

// The question's row: the prompt, the "? " and what the operator typed.
std::string answeredQuestion(std::string_view typed) {
  std::string row(continueOrQuit);
  row.append("? ").append(typed);
  return row;
}

// The screen as the frame hands it over: cleared, white on black, with the
// cursor hidden at the top left.
class PrerequisiteCheckTest : public ::testing::Test {
protected:
  explicit PrerequisiteCheckTest(bool filesOnDisk = true) {
    screen.setColor(7, 0);
    screen.clearScreen();
    if (filesOnDisk) {
      memory.addFile("DEBUG.COM", {});
      memory.addFile("IBM0COLO.DRV", {});
    }
  }

  // The file is there, but its first `times` tests fail with `text`.
  void failTests(std::string_view name, int times, const char* text = failureText::fileNotFound) {
    for (int call = 1; call <= times; ++call) {
      memory.failProbe(name, call, text);
    }
  }

  void check() { checkPrerequisites(disk, input); }

  // Rows from the top, each written in white on black; every other row blank.
  void expectRows(const std::vector<std::string>& rows) const {
    for (int row = 1; row <= screenRows; ++row) {
      const auto index = static_cast<std::size_t>(row - 1);
      std::string expected = index < rows.size() ? rows[index] : "";
      expected.resize(screenColumns, ' ');
      EXPECT_EQ(model().row(row), expected) << "row " << row;
      for (int column = 1; column <= screenColumns; ++column) {
        ASSERT_EQ(model().cell(row, column).attribute, 7) << "row " << row << ", column " << column;
      }
    }
  }

  MemoryDisplay display;
  RecordingSpeaker speaker;
  TextScreen screen{display, speaker};
  // The screen as it stands, presented or not.
  [[nodiscard]] testing::ScreenPicture model() const { return testing::ScreenPicture(screen.view()); }
  ScriptedKeyboard keyboard;
  LineInput input{screen, keyboard, speaker};
  MemoryDisk memory;
  ProbeLog disk{memory};
};

// The rows a run of the check leaves, written as one letter a prompt: D the
// debugger's, R the driver's, Q the question answered with `answer`.
std::vector<std::string> rowsOf(std::string_view prompts, const std::string& answer) {
  std::vector<std::string> rows;
  for (const char prompt : prompts) {
    rows.emplace_back(prompt == 'D' ? debuggerPrompt : prompt == 'R' ? driverPrompt : answeredQuestion(answer));
  }
  return rows;
}

// Answers every prompt of `prompts` in turn: Enter alone at a file prompt,
// `answer` at the question.
void answerPrompts(ScriptedKeyboard& keyboard, std::string_view prompts, const std::string& answer) {
  for (const char prompt : prompts) {
    keyboard.line(prompt == 'Q' ? answer : "");
  }
}

TEST_F(PrerequisiteCheckTest, BothFilesPresentShowsNothingAndWaitsForNoKey) {
  const CellGrid before = model().grid();
  const CursorState cursorBefore = model().cursor();

  check();

  EXPECT_EQ(disk.probes, "DR");
  EXPECT_EQ(model().grid(), before);
  EXPECT_EQ(model().cursor(), cursorBefore);
  EXPECT_EQ(keyboard.waits, 0);
  EXPECT_TRUE(speaker.signals.empty());
}

TEST_F(PrerequisiteCheckTest, DebuggerMissingOnceIsAskedForOnRowOneThenBothAreTestedAgain) {
  failTests(debugger, 1);
  keyboard.line("");

  check();

  EXPECT_EQ(disk.probes, "DDR");
  expectRows(rowsOf("D", ""));
  EXPECT_EQ(model().cursor().position, (ScreenPosition{2, 1}));
  EXPECT_FALSE(model().cursor().visible);
  EXPECT_TRUE(keyboard.empty());
}

TEST_F(PrerequisiteCheckTest, DriverMissingTestsOnlyTheDriverAgain) {
  failTests(driver, 2);
  keyboard.line("").line("");

  check();

  EXPECT_EQ(disk.probes, "DRRR");
  expectRows(rowsOf("RR", ""));
}

TEST_F(PrerequisiteCheckTest, TypedTextAtAFilePromptIsIgnored) {
  failTests(debugger, 1);
  keyboard.line("q");

  check();

  EXPECT_EQ(disk.probes, "DDR");
  expectRows({std::string(debuggerPrompt) + "q"});
}

struct FailurePattern {
  const char* name;
  int debuggerFailures;
  int driverFailures;
  const char* prompts;
  const char* probes;
  friend std::ostream& operator<<(std::ostream& out, const FailurePattern& pattern) { return out << pattern.name; }
};

class FailuresInARowTest : public PrerequisiteCheckTest, public ::testing::WithParamInterface<FailurePattern> {};

// The question comes before every third file prompt, counting the failures
// of both files together.
TEST_P(FailuresInARowTest, BringTheQuestionBeforeEveryThirdFilePrompt) {
  const FailurePattern& pattern = GetParam();
  failTests(debugger, pattern.debuggerFailures);
  failTests(driver, pattern.driverFailures);
  answerPrompts(keyboard, pattern.prompts, "C");

  check();

  expectRows(rowsOf(pattern.prompts, "C"));
  EXPECT_EQ(disk.probes, pattern.probes);
  EXPECT_TRUE(keyboard.empty());
}

INSTANTIATE_TEST_SUITE_P(Patterns, FailuresInARowTest,
                         ::testing::Values(FailurePattern{"TwoOnTheDebugger", 2, 0, "DD", "DDDR"},
                                           FailurePattern{"ThreeOnTheDebugger", 3, 0, "DDQD", "DDDDR"},
                                           FailurePattern{"TwoOnTheDebuggerOneOnTheDriver", 2, 1, "DDQR", "DDDRR"},
                                           FailurePattern{"OneOnTheDebuggerTwoOnTheDriver", 1, 2, "DRQR", "DDRRR"},
                                           FailurePattern{"ThreeOnTheDriver", 0, 3, "RRQR", "DRRRR"},
                                           FailurePattern{"SixOnTheDebugger", 6, 0, "DDQDDDQD", "DDDDDDDR"},
                                           FailurePattern{"FourAndThreeAcrossBoth", 4, 3, "DDQDDRQRR", "DDDDDRRRR"}),
                         [](const auto& pattern) { return std::string(pattern.param.name); });

class ContinuingAnswerTest : public PrerequisiteCheckTest, public ::testing::WithParamInterface<const char*> {};

// Any answer but a lone Q or q goes on with the file prompt at once, and the
// count starts again: two more failures bring file prompts only.
TEST_P(ContinuingAnswerTest, GoesOnWithTheFilePromptAndStartsTheCountAgain) {
  const std::string answer = GetParam();
  failTests(debugger, 6);
  answerPrompts(keyboard, "DDQDDDQD", answer);

  check();

  expectRows(rowsOf("DDQDDDQD", answer));
  EXPECT_EQ(disk.probes, "DDDDDDDR");
  EXPECT_TRUE(keyboard.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, ContinuingAnswerTest, ::testing::Values("C", "", "quit", "QQ", "c", "Q q"));

struct QuitCase {
  const char* typed;
  int debuggerFailures;
  int driverFailures;
  const char* prompts;
  const char* probes;
  friend std::ostream& operator<<(std::ostream& out, const QuitCase& quit) {
    return out << '"' << quit.typed << "\" after " << quit.prompts;
  }
};

class QuittingAnswerTest : public PrerequisiteCheckTest, public ::testing::WithParamInterface<QuitCase> {};

// A lone Q or q, blanks around it dropped, ends the run: no file prompt and
// no further test follows the question.
TEST_P(QuittingAnswerTest, EndsTheRunRightAfterTheQuestion) {
  const QuitCase& quit = GetParam();
  failTests(debugger, quit.debuggerFailures);
  failTests(driver, quit.driverFailures);
  answerPrompts(keyboard, quit.prompts, quit.typed);

  EXPECT_THROW(check(), RunEnded);

  expectRows(rowsOf(quit.prompts, quit.typed));
  EXPECT_EQ(disk.probes, quit.probes);
  EXPECT_TRUE(keyboard.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, QuittingAnswerTest,
                         ::testing::Values(QuitCase{"Q", 3, 0, "DDQ", "DDD"}, QuitCase{"q", 3, 0, "DDQ", "DDD"},
                                           QuitCase{" q ", 3, 0, "DDQ", "DDD"}, QuitCase{"q", 2, 1, "DDQ", "DDDR"},
                                           QuitCase{"Q", 1, 2, "DRQ", "DDRR"}));

struct FailureKind {
  const char* text;
  std::string_view file;
  const char* prompts;
  const char* probes;
  friend std::ostream& operator<<(std::ostream& out, const FailureKind& kind) {
    return out << kind.text << " on " << kind.file;
  }
};

class FailureKindTest : public PrerequisiteCheckTest, public ::testing::WithParamInterface<FailureKind> {};

// A drive that is not ready, or any other disk trouble, is met with the same
// prompt as a missing file; the failure's own text never shows.
TEST_P(FailureKindTest, BringsTheFilePromptLikeAMissingFile) {
  const FailureKind& kind = GetParam();
  failTests(kind.file, 1, kind.text);
  keyboard.line("");

  check();

  expectRows(rowsOf(kind.prompts, ""));
  EXPECT_EQ(disk.probes, kind.probes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailureKindTest,
                         ::testing::Values(FailureKind{failureText::diskNotReady, debugger, "D", "DDR"},
                                           FailureKind{failureText::diskWriteProtect, debugger, "D", "DDR"},
                                           FailureKind{failureText::diskMediaError, debugger, "D", "DDR"},
                                           FailureKind{failureText::diskNotReady, driver, "R", "DRR"},
                                           FailureKind{failureText::diskMediaError, driver, "R", "DRR"}));

class EmptyDriveTest : public PrerequisiteCheckTest {
protected:
  EmptyDriveTest() : PrerequisiteCheckTest(false) {}
};

// With nothing on the drive the driver is never reached: the debugger is
// asked for until the operator gives up.
TEST_F(EmptyDriveTest, TheDebuggerIsAskedForUntilTheOperatorQuits) {
  keyboard.line("").line("").line("C").line("").line("").line("").line("q");

  EXPECT_THROW(check(), RunEnded);

  std::vector<std::string> rows = rowsOf("DDQDDD", "C");
  rows.push_back(answeredQuestion("q"));
  expectRows(rows);
  EXPECT_EQ(disk.probes, "DDDDDD");
  EXPECT_TRUE(keyboard.empty());
}

// Rows 1 to 24 scroll up once the prompts need a row below row 24; the last
// line end leaves row 24 empty and row 25 is never written.
TEST_F(PrerequisiteCheckTest, PromptsBelowRowTwentyFourScrollTheScreen) {
  std::string prompts;
  for (int round = 0; round < 7; ++round) {
    prompts += "DDQD"; // three failures each
  }
  failTests(debugger, 21);
  answerPrompts(keyboard, prompts, "C");

  check();

  expectRows(rowsOf(std::string_view(prompts).substr(prompts.size() - 23), "C"));
  EXPECT_EQ(model().cursor().position, (ScreenPosition{24, 1}));
}

// A keyboard that fails while it is waited on, to show that a failure while
// the operator is prompted is no longer taken for a failed test.
class FailingKeyboard : public Keyboard {
public:
  [[nodiscard]] bool keyWaiting() override { return false; }
  std::optional<Key> waitKey() override { throw Failure(failureText::diskMediaError); }
};

TEST_F(PrerequisiteCheckTest, AFailureWhileThePromptWaitsIsNotCaught) {
  failTests(debugger, 1);
  FailingKeyboard failing;
  LineInput failingInput(screen, failing, speaker);

  EXPECT_THROW(checkPrerequisites(disk, failingInput), Failure);

  EXPECT_EQ(disk.probes, "D");
}

TEST_F(PrerequisiteCheckTest, ABreakAtAPromptEndsTheRun) {
  failTests(driver, 1);
  keyboard.press(Key::character(3));

  EXPECT_THROW(check(), RunEnded);

  EXPECT_EQ(disk.probes, "DR");
  EXPECT_EQ(model().row(2), std::string("*Break*") + std::string(73, ' '));
}

} // namespace
} // namespace colorsetup
