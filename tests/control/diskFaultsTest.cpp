/*
 * Runs the whole program on devices kept in memory with one disk fault injected, once for each
 * pairing of a fault's place with an error class. A fault while the script is written must end the
 * run with a report on the screen and the old script kept. A fault while a needed file is tested
 * must only bring a prompt, after which the run finishes as usual. The answers are queued before
 * the run starts, so their order has to match the order in which the program asks.
 */
#include "control/runProgram.h"
#include "posix/diskFailure.h"
#include "support/ExpectedScript.h"
#include "support/MemoryDisk.h"
#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/ScriptedKeyboard.h"
#include "support/SnapshotKeyboard.h"
#include "support/dialogueTexts.h"
#include "support/diskErrorClasses.h"
#include "support/rowText.h"

#include <array>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace colorsetup {
namespace {

using testing::DiskErrorClass;
using testing::diskErrorClasses;
using testing::expectedScript;
using testing::fullRow;
using testing::MemoryDisk;
using testing::MemoryDisplay;
using testing::oldScript;
using testing::RecordingSpeaker;
using testing::ScriptedKeyboard;
using testing::SnapshotKeyboard;
using testing::waitingMessage;

// Bit 7 of a text attribute, 128, makes the cell blink; the remaining 2 is green on black.
constexpr std::uint8_t blinkingGreenOnBlack = 130;

void addPrerequisites(MemoryDisk& disk) {
  // Empty files will do, since the check only probes them.
  disk.addFile("DEBUG.COM", {});
  disk.addFile("IBM0COLO.DRV", {});
}

// Every question answered with an empty line, then the confirmation.
template <class AnyKeyboard> void acceptDefaults(AnyKeyboard& keyboard) {
  // One line for each of the five values of ColorSettings; with one too few, the y would answer a
  // question instead of the confirmation.
  for (int question = 0; question < 5; ++question) {
    keyboard.line("");
  }
  keyboard.line("y");
}

template <class Param> std::string combinedName(const ::testing::TestParamInfo<Param>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// A step of writing the script that the disk can refuse.
struct WriteStep {
  const char* name;
  // A plain function pointer, to which a lambda without captures converts, lets the table below be
  // constexpr.
  void (*inject)(MemoryDisk& disk, const char* text);
  DiskAccess access;
  int location;

  friend std::ostream& operator<<(std::ostream& out, const WriteStep& step) { return out << step.name; }
};

// The last number is the one the report shows after "in line", so a fault in record 1 and one in
// the commit both give 1400.
constexpr std::array<WriteStep, 4> writeSteps = {{
    {"create", [](MemoryDisk& disk, const char* text) { disk.failCreate(1, text); }, DiskAccess::creating, 1110},
    {"record0", [](MemoryDisk& disk, const char* text) { disk.failRecord(0, text); }, DiskAccess::writing, 1330},
    {"record1", [](MemoryDisk& disk, const char* text) { disk.failRecord(1, text); }, DiskAccess::writing, 1400},
    {"commit", [](MemoryDisk& disk, const char* text) { disk.failCommit(1, text); }, DiskAccess::writing, 1400},
}};

class WriteFaultTest : public ::testing::TestWithParam<std::tuple<WriteStep, DiskErrorClass>> {};

// The waiting message on row 24 and the report's two line ends and the
// ending's one each scroll the screen: message on row 21, report on row 22.
TEST_P(WriteFaultTest, ReportsBelowTheWaitingMessageAndKeepsTheOldScript) {
  const auto& [step, errorClass] = GetParam();
  MemoryDisk disk;
  addPrerequisites(disk);
  disk.addFile("newcolor.in", oldScript());
  // The injected text comes from diskFailure, but the report is compared with the error class's
  // own text, so a wrong translation of the error shows here too.
  step.inject(disk, diskFailure(errorClass.error, step.access).what());
  MemoryDisplay display;
  ScriptedKeyboard keyboard;
  RecordingSpeaker speaker;
  acceptDefaults(keyboard);

  EXPECT_EQ(runProgram({display, keyboard, speaker, disk}), std::nullopt) << "nothing written to report";

  EXPECT_TRUE(keyboard.empty()) << "the run ended before the confirmation";
  EXPECT_EQ(display.text(21, 25, static_cast<int>(waitingMessage.size())), waitingMessage);
  // An error can read differently when the file is created than when it is written; a failed
  // commit counts as writing.
  const char* text = step.access == DiskAccess::creating ? errorClass.textWhenCreating : errorClass.textWhenWriting;
  const std::string report = std::string(text) + " in line " + std::to_string(step.location);
  EXPECT_EQ(display.row(22), fullRow(report));
  EXPECT_EQ(display.row(23), fullRow(""));
  EXPECT_EQ(display.row(24), fullRow(""));
  // Blank cells count too: the rows scrolled in must carry the colour, not just the report's
  // letters.
  for (int row = 22; row <= 24; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      ASSERT_EQ(display.cell(row, column).attribute, blinkingGreenOnBlack) << "row " << row << ", column " << column;
    }
  }
  for (int column = 25; column < 25 + static_cast<int>(waitingMessage.size()); ++column) {
    ASSERT_EQ(display.cell(21, column).attribute, blinkingGreenOnBlack) << "column " << column;
  }
  EXPECT_EQ(display.cursor(), (CursorState{{24, 1}, true, false}));

  EXPECT_EQ(disk.file("newcolor.in"), oldScript());
  EXPECT_EQ(disk.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "newcolor.in"}));
  EXPECT_EQ(disk.pendingReplacements(), 0) << "the unfinished script was not discarded";
}

INSTANTIATE_TEST_SUITE_P(EveryStepAndError, WriteFaultTest,
                         ::testing::Combine(::testing::ValuesIn(writeSteps), ::testing::ValuesIn(diskErrorClasses)),
                         combinedName<WriteFaultTest::ParamType>);

// A file the check tests, and the prompt that asks for it.
struct ProbedFile {
  const char* name;
  const char* onDisk;
  std::string_view prompt;

  friend std::ostream& operator<<(std::ostream& out, const ProbedFile& file) { return out << file.name; }
};

constexpr std::array<ProbedFile, 2> probedFiles = {{
    {"debugger", "debug.com", "DEBUG.COM must be on the default drive.   Strike any key when ready."},
    {"driver", "ibm0colo.drv", "IBM0COLO.DRV must be on the default drive.   Strike any key when ready."},
}};

class ProbeFaultTest : public ::testing::TestWithParam<std::tuple<ProbedFile, DiskErrorClass>> {};

// Whatever the error, the check only asks for the file; once the fault is
// gone the run goes on to its finish.
TEST_P(ProbeFaultTest, AsksForTheFileAndGoesOnOnceTheFaultIsGone) {
  const auto& [file, errorClass] = GetParam();
  MemoryDisk disk;
  addPrerequisites(disk);
  // Only the first test of the file fails, so the one after the prompt succeeds and the run moves
  // on to the questions.
  disk.failProbe(file.onDisk, 1, diskFailure(errorClass.error, DiskAccess::reading).what());
  MemoryDisplay display;
  SnapshotKeyboard keyboard(display);
  RecordingSpeaker speaker;
  // Taken for the first colour, this line would change the script.
  keyboard.look().line("99");
  acceptDefaults(keyboard);

  runProgram({display, keyboard, speaker, disk});

  // An ASSERT, because front() on an empty vector is undefined.
  ASSERT_EQ(keyboard.snapshots.size(), 1U) << "the run never waited for a key";
  const MemoryDisplay& atPrompt = keyboard.snapshots.front();
  EXPECT_EQ(atPrompt.row(1), fullRow(file.prompt));
  EXPECT_EQ(atPrompt.row(2), fullRow(""));
  EXPECT_TRUE(keyboard.empty()) << "the run ended before the confirmation";
  // The script for the default settings shows that the 99 was spent on the prompt and reached no
  // question.
  EXPECT_EQ(disk.file("newcolor.in"), expectedScript(ColorSettings{}));
  EXPECT_EQ(disk.pendingReplacements(), 0);
  // Row 2 here, against row 24 after a write fault, tells the two endings apart.
  EXPECT_EQ(display.cursor(), (CursorState{{2, 1}, true, false})) << "the ordinary finish";
}

INSTANTIATE_TEST_SUITE_P(EveryFileAndError, ProbeFaultTest,
                         ::testing::Combine(::testing::ValuesIn(probedFiles), ::testing::ValuesIn(diskErrorClasses)),
                         combinedName<ProbeFaultTest::ParamType>);

} // namespace
} // namespace colorsetup
