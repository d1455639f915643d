#include "BootFloppy.h"
#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedDriver.h"
#include "support/ExpectedScript.h"
#include "support/dialogueTexts.h"
#include "support/rowText.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <iomanip>
#include <ios>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

namespace colorsetup {
namespace {

using testing::BootFloppy;
using testing::confirmationPrompt;
using testing::expectedScript;
using testing::poweredOff;
using testing::poweroffProgram;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::sessionIn;
using testing::storedDosFile;
using testing::syntheticDriver;
using testing::ToolRun;
using testing::waitForPrompt;

using Bytes = BootFloppy::Bytes;

struct Debugger {
  const char* name;
  const char* file;
  friend std::ostream& operator<<(std::ostream& out, const Debugger& debugger) { return out << debugger.file; }
};

struct ColourSet {
  const char* name;
  ColorSettings colors;
  // As the script holds them.
  friend std::ostream& operator<<(std::ostream& out, const ColourSet& set) {
    const ColorSettings& colors = set.colors;
    out << std::uppercase << std::hex << std::setfill('0') << "cells";
    for (const int cell :
         {colors.protectedCell, colors.protectedCursor, colors.unprotectedCell, colors.unprotectedCursor}) {
      out << ' ' << std::setw(2) << cell;
    }
    return out << ", border " << std::setw(2) << colors.border << std::dec;
  }
};

using Case = std::tuple<Debugger, ColourSet>;

// Where two files part, which a dump of five thousand bytes would hide.
std::string firstDifference(const Bytes& left, const Bytes& right) {
  const auto [leftPart, rightPart] = std::ranges::mismatch(left, right);
  std::ostringstream text;
  text << left.size() << " and " << right.size() << " bytes";
  if (leftPart != left.end() && rightPart != right.end()) {
    text << std::hex << std::uppercase << "; first apart at offset " << (leftPart - left.begin()) << ": "
         << int{*leftPart} << " against " << int{*rightPart};
  }
  return text.str();
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// What DOS's own COMMAND.COM does with the script, as the operator would run
// it, and then the end of the emulator.
constexpr std::string_view autoexec = "DEBUG < NEWCOLOR.IN > DEBUG.OUT\r\nPOWEROFF\r\n";
constexpr std::chrono::seconds bootTimeout{60};

// The spreadsheet's folder with the case's debugger, where the dialogue
// writes newcolor.in for the case's colours; the script then runs through the
// debugger on a booted DOS floppy.
class DebuggerRunTest : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    std::filesystem::copy_file(storedDosFile(std::get<0>(GetParam()).file), folder.path() / "DEBUG.COM");
    folder.writeFile("IBM0COLO.DRV", testing::asText(syntheticDriver()));
    ASSERT_NO_FATAL_FAILURE(chooseTheColours());
    ASSERT_NO_FATAL_FAILURE(runTheScriptOnTheFloppy());
  }

  [[nodiscard]] const ColorSettings& colors() const { return std::get<1>(GetParam()).colors; }

  void chooseTheColours() const {
    PtySession session(sessionIn(folder.path()));
    const ColorSettings& chosen = colors();
    for (const int value : {chosen.protectedCell, chosen.protectedCursor, chosen.unprotectedCell,
                            chosen.unprotectedCursor, chosen.border}) {
      ASSERT_TRUE(waitForPrompt(session)) << session.describe();
      session.type(std::to_string(value) + "\r");
      ASSERT_TRUE(session.waitForResponse()) << session.describe();
    }
    ASSERT_TRUE(waitForPrompt(session, confirmationPrompt)) << session.describe();
    session.type("y\r");
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
    ASSERT_EQ(folder.readFile("newcolor.in"), expectedScript(chosen)) << "the script the debuggers read";
  }

  void runTheScriptOnTheFloppy() {
    const BootFloppy floppy;
    floppy.put({{"DEBUG.COM", *folder.readFile("DEBUG.COM")},
                {"IBM0COLO.DRV", *folder.readFile("IBM0COLO.DRV")},
                {"NEWCOLOR.IN", *folder.readFile("newcolor.in")},
                {"AUTOEXEC.BAT", Bytes(autoexec.begin(), autoexec.end())},
                {"POWEROFF.COM", poweroffProgram()}});
    const ToolRun run = floppy.boot(bootTimeout);
    if (run.end != ProcessEnd::exitedWith(poweredOff)) {
      if (const std::optional<std::string> why = testing::whyTheFloppyCannotBoot()) {
        GTEST_SKIP() << *why;
      }
      FAIL() << "DOS never came back from the debugger to end the emulator: qemu " << run;
    }
    const std::vector<std::string> names = floppy.names();
    ASSERT_TRUE(std::ranges::count(names, "DEBUG.OUT") == 1) << "the batch file never ran the debugger";
    debuggerOutput = testing::asText(floppy.read("DEBUG.OUT"));
    ASSERT_NE(debuggerOutput.find("-E17D"), std::string::npos) << "the debugger never read the script:\n"
                                                               << debuggerOutput;
    if (std::ranges::count(names, "TD.DRV") == 1) {
      debuggersDriver = floppy.read("TD.DRV");
    }
  }

  // TD.DRV as `colorsetup --apply` writes it from the same folder.
  [[nodiscard]] std::optional<Bytes> appliedDriver() const {
    auto options = sessionIn(folder.path());
    options.command.emplace_back("--apply");
    options.outputIsTerminal = false;
    options.errorsToTerminal = false;
    PtySession session(options);
    const ProcessEnd end = session.waitForExit();
    EXPECT_EQ(end, ProcessEnd::exitedWith(0)) << session.pipedErrors();
    return folder.readFile("TD.DRV");
  }

  ScratchFolder folder;
  std::string debuggerOutput; // what the debugger wrote, with the script echoed
  std::optional<Bytes> debuggersDriver;
};

class WritingDebuggerTest : public DebuggerRunTest {};

TEST_P(WritingDebuggerTest, WritesTheDriverApplyWrites) {
  ASSERT_TRUE(debuggersDriver.has_value()) << "no TD.DRV; the debugger said:\n" << debuggerOutput;
  const std::optional<Bytes> applied = appliedDriver();
  ASSERT_TRUE(applied.has_value());
  EXPECT_TRUE(*debuggersDriver == *applied)
      << "the debugger's TD.DRV and --apply's: " << firstDifference(*debuggersDriver, *applied)
      << "; the debugger said:\n"
      << debuggerOutput;
}

// FreeDOS DEBUG 1.27 and earlier: prompt-mode E goes on taking bytes from the
// lines after the address and the byte line, up to an empty line, so the
// debugger never reaches W.
class NonWritingDebuggerTest : public DebuggerRunTest {};

TEST_P(NonWritingDebuggerTest, WritesNoDriver) {
  EXPECT_FALSE(debuggersDriver.has_value()) << "the debugger said:\n" << debuggerOutput;
}

const ColourSet colourSets[] = {
    {"defaults", ColorSettings{}},
    {"allZero", {0, 0, 0, 0, 0}},
    {"allHighest", {127, 127, 127, 127, 15}},
    // Colours whose bytes are a carriage return, a line feed, the end of file
    // mark and a tab, should a debugger take a byte it stores for one.
    {"controlCharacterCodes", {0x0D, 0x0A, 0x1A, 0x09, 0x0D}},
};

INSTANTIATE_TEST_SUITE_P(Debuggers, WritingDebuggerTest,
                         ::testing::Combine(::testing::Values(Debugger{"MsDos2_10", "DEBUG-MSDOS-2.10.COM"},
                                                              Debugger{"FreeDos2_51", "DEBUG-FREEDOS-2.51.COM"}),
                                            ::testing::ValuesIn(colourSets)),
                         caseName);

INSTANTIATE_TEST_SUITE_P(Debuggers, NonWritingDebuggerTest,
                         ::testing::Combine(::testing::Values(Debugger{"FreeDos1_27", "DEBUG-FREEDOS-1.27.COM"}),
                                            ::testing::ValuesIn(colourSets)),
                         caseName);

} // namespace
} // namespace colorsetup
