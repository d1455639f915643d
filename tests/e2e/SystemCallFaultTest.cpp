#include "Dialogue.h"
#include "PtySession.h"
#include "RunEnding.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedScript.h"
#include "support/caseName.h"
#include "support/dialogueTexts.h"
#include "support/diskErrorClasses.h"
#include "support/rowText.h"
#include "support/sorted.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace colorsetup {
namespace {

using testing::acceptDefaults;
using testing::asText;
using testing::caseIdentifier;
using testing::debuggerPrompt;
using testing::DiskErrorClass;
using testing::diskErrorClasses;
using testing::driverPrompt;
using testing::expectedScript;
using testing::expectFailureReport;
using testing::expectFinishReport;
using testing::expectOrdinaryEnding;
using testing::firstQuestion;
using testing::fullRow;
using testing::oldScript;
using testing::PtySession;
using testing::ScratchFolder;
using testing::SessionOptions;
using testing::sorted;
using testing::waitForPrompt;

// The program in its folder with the fault library preloaded (after the
// sanitizers' runtime, where the build has one) and told which call to fail.
class SystemCallFaultTest : public ::testing::Test {
protected:
  void SetUp() override { folder.addPrerequisites(); }

  [[nodiscard]] SessionOptions withFault(const std::string& fault) const {
    SessionOptions options;
    options.folder = folder.path();
    options.command = {"/usr/bin/env", std::string("LD_PRELOAD=") + COLORSETUP_FAULT_PRELOAD,
                       "COLORSETUP_FAULT=" + fault, "COLORSETUP_FAULT_LOG=" + (logFolder_.path() / logName).string(),
                       COLORSETUP_BINARY};
    return options;
  }

  // One line for each time the fault was injected.
  [[nodiscard]] std::string injected() const {
    return asText(logFolder_.readFile(logName).value_or(std::vector<std::uint8_t>{}));
  }

  // A whole run to the finish: the script for the defaults and nothing else
  // beside the two files.
  void expectFinishedScript() const {
    EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
    EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "newcolor.in"}));
  }

  ScratchFolder folder;

private:
  static constexpr const char* logName = "injected";
  ScratchFolder logFolder_;
};

// What a failure leaves: the old script alone where nothing was changed or
// the change was undone; the new one beside an old spelling where no listing
// tells the two apart any more; the new one in place where it was there
// before the failure.
enum class Outcome : std::uint8_t { oldScriptAlone, bothStand, newScriptInPlace };

// A call made while the script is written, the step's location number, and
// the spelling of the old script the call needs to be made at all. For some
// calls a missing file is an answer, not an error: the name is free, or
// another spelling is already gone. The word "." counts the calls on the
// folder itself, and on every name with a dot.
struct WriteCall {
  const char* name;
  const char* call;
  int number;
  const char* word;
  int location;
  const char* oldScriptName;
  bool missingIsAnAnswer = false;
  bool creating = false;
  Outcome outcome = Outcome::oldScriptAlone;

  friend std::ostream& operator<<(std::ostream& out, const WriteCall& call) { return out << call.name; }
};

constexpr std::array<WriteCall, 16> writeCalls = {{
    {"lookForAFolder", "stat", 1, "newcolor.in", 1110, "newcolor.in", true, true},
    {"createUnnamed", "open", 1, "newcolor.in", 1110, "newcolor.in", false, true},
    {"writeRecord0", "write", 1, "newcolor.in", 1330, "newcolor.in"},
    {"writeRecord1", "write", 2, "newcolor.in", 1400, "newcolor.in"},
    // The third listing of the folder, after one for each file the check tests.
    {"listSpellings", "opendir", 3, ".", 1400, "newcolor.in"},
    {"lookAtOldScript", "stat", 2, "newcolor.in", 1400, "NEWCOLOR.IN", true},
    {"keepPermissions", "chmod", 1, "newcolor.in", 1400, "newcolor.in"},
    {"flush", "fsync", 1, "newcolor.in", 1400, "newcolor.in"},
    // After the two files the check opened and the unnamed file.
    {"openFolder", "open", 4, ".", 1400, "NEWCOLOR.IN"},
    {"linkUnderTheFreeName", "link", 1, "newcolor.in", 1400, "NEWCOLOR.IN"},
    {"linkUnderAHiddenName", "link", 2, "newcolor.in", 1400, "newcolor.in"},
    {"close", "close", 1, "newcolor.in", 1400, "newcolor.in"},
    {"rename", "rename", 1, "newcolor.in", 1400, "newcolor.in"},
    {"removeOtherSpelling", "unlink", 1, "newcolor.in", 1400, "NEWCOLOR.IN", true},
    {"listAfterPlacing", "opendir", 4, ".", 1400, "NEWCOLOR.IN", false, false, Outcome::bothStand},
    // The new file's flush comes first.
    {"syncFolder", "fsync", 2, ".", 1400, "newcolor.in", false, false, Outcome::newScriptInPlace},
}};

std::vector<std::tuple<WriteCall, DiskErrorClass>> writeFaults() {
  std::vector<std::tuple<WriteCall, DiskErrorClass>> faults;
  for (const WriteCall& call : writeCalls) {
    for (const DiskErrorClass& errorClass : diskErrorClasses) {
      if (!(call.missingIsAnAnswer && errorClass.error == ENOENT)) {
        faults.emplace_back(call, errorClass);
      }
    }
  }
  return faults;
}

class WriteCallFaultTest : public SystemCallFaultTest,
                           public ::testing::WithParamInterface<std::tuple<WriteCall, DiskErrorClass>> {};

TEST_P(WriteCallFaultTest, ReportsTheFailureAndNeverLosesBothScripts) {
  const auto& [call, errorClass] = GetParam();
  folder.writeFile(call.oldScriptName, asText(oldScript()));
  const std::string fault =
      std::string(call.call) + ":" + std::to_string(call.number) + ":" + errorClass.errorName + ":" + call.word;
  PtySession session(withFault(fault));
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  EXPECT_EQ(injected(), fault + "\n");
  const char* text = call.creating ? errorClass.textWhenCreating : errorClass.textWhenWriting;
  expectFailureReport(session, std::string(text) + " in line " + std::to_string(call.location));

  std::vector<std::string> expectedNames{"DEBUG.COM", "IBM0COLO.DRV", call.oldScriptName};
  if (call.outcome == Outcome::bothStand) {
    expectedNames.emplace_back("newcolor.in");
  }
  EXPECT_EQ(folder.fileNames(), sorted(expectedNames)) << "a file left behind";
  EXPECT_EQ(folder.readFile(call.oldScriptName),
            call.outcome == Outcome::newScriptInPlace ? expectedScript(ColorSettings{}) : oldScript());
  if (call.outcome == Outcome::bothStand) {
    EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCallAndError, WriteCallFaultTest, ::testing::ValuesIn(writeFaults()),
                         [](const ::testing::TestParamInfo<WriteCallFaultTest::ParamType>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

// A call made while the check tests a file, with an error for it, and the
// prompt that must follow.
struct ProbeCall {
  const char* name;
  const char* fault;
  std::string_view prompt;

  friend std::ostream& operator<<(std::ostream& out, const ProbeCall& call) { return out << call.name; }
};

class ProbeCallFaultTest : public SystemCallFaultTest, public ::testing::WithParamInterface<ProbeCall> {};

TEST_P(ProbeCallFaultTest, AsksForTheFileAndGoesOnOnceTheFaultIsGone) {
  PtySession session(withFault(GetParam().fault));
  ASSERT_TRUE(waitForPrompt(session, GetParam().prompt)) << session.describe();
  EXPECT_EQ(session.terminal().rowText(1), fullRow(GetParam().prompt));
  session.type("\r");
  ASSERT_TRUE(session.waitForResponse()) << session.describe();
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << "the file was asked for again\n" << session.describe();
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  expectFinishedScript();
  EXPECT_EQ(injected(), std::string(GetParam().fault) + "\n");
}

// Each of the errors once, so that every text of the mapping meets the check.
INSTANTIATE_TEST_SUITE_P(
    EveryCall, ProbeCallFaultTest,
    ::testing::Values(ProbeCall{"listForDebugger", "opendir:1:EIO:.", debuggerPrompt},
                      ProbeCall{"readListForDebugger", "readdir:1:ENXIO:.", debuggerPrompt},
                      ProbeCall{"lookAtDebuggerAsNamed", "stat:1:EIO:debug.com", debuggerPrompt},
                      ProbeCall{"lookAtDebugger", "stat:2:ENOENT:debug.com", debuggerPrompt},
                      ProbeCall{"openDebugger", "open:1:EACCES:debug.com", debuggerPrompt},
                      ProbeCall{"lookAtOpenDebugger", "stat:3:ENOMEDIUM:debug.com", debuggerPrompt},
                      ProbeCall{"readDebugger", "read:1:EIO:debug.com", debuggerPrompt},
                      ProbeCall{"closeDebugger", "close:1:ENOSPC:debug.com", debuggerPrompt},
                      ProbeCall{"listForDriver", "opendir:2:EMFILE:.", driverPrompt},
                      ProbeCall{"lookAtDriver", "stat:1:ENODEV:ibm0colo.drv", driverPrompt},
                      ProbeCall{"openDriver", "open:1:ENFILE:ibm0colo.drv", driverPrompt},
                      ProbeCall{"readDriver", "read:1:EIO:ibm0colo.drv", driverPrompt},
                      ProbeCall{"closeDriver", "close:1:EROFS:ibm0colo.drv", driverPrompt}),
    [](const ::testing::TestParamInfo<ProbeCall>& param) { return std::string(param.param.name); });

class InterruptedCallTest : public SystemCallFaultTest, public ::testing::WithParamInterface<const char*> {};

// A call cut short by a signal is no disk error: it is made again, or, for a
// close, counts as done.
TEST_P(InterruptedCallTest, IsNoFailure) {
  PtySession session(withFault(GetParam()));
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  expectFinishReport(session);
  expectFinishedScript();
  EXPECT_EQ(injected(), std::string(GetParam()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(ReadWriteFlushClose, InterruptedCallTest,
                         ::testing::Values("read:1:EINTR:debug.com", "write:1:EINTR", "write:2:EINTR", "fsync:1:EINTR",
                                           "close:1:EINTR"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return caseIdentifier(param.param);
                         });

class NoUnnamedFileTest : public SystemCallFaultTest, public ::testing::WithParamInterface<const char*> {};

// A file system without unnamed files, or a system that does not know them:
// the script is written under a hidden name instead, and nothing is left.
TEST_P(NoUnnamedFileTest, WritesTheScriptUnderAHiddenNameAndLeavesNothingElse) {
  folder.writeFile("newcolor.in", asText(oldScript()));
  PtySession session(withFault(GetParam()));
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  expectFinishReport(session);
  expectFinishedScript();
  EXPECT_EQ(injected(), std::string(GetParam()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Refusals, NoUnnamedFileTest, ::testing::Values("open:1:EOPNOTSUPP", "open:1:EISDIR"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param).substr(std::string("open:1:").size());
                         });

} // namespace
} // namespace colorsetup
