/*
 * Checks the bytes writePatchScript leaves in newcolor.in and what happens to the disk when a step
 * of the writing fails. A MemoryDisk stands for the real one and can be told beforehand which
 * creation, record or commit is to fail. Successful output is compared with expectedScript, which
 * is itself checked against a text spelled out by hand. After a failure the previous state of the
 * disk must remain, with no replacement left pending.
 */
#include "patch/writePatchScript.h"

#include "ports/Failure.h"
#include "support/ExpectedScript.h"
#include "support/MemoryDisk.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

using testing::expectedScript;
using testing::MemoryDisk;

using Bytes = std::vector<std::uint8_t>;

std::string textAt(const Bytes& bytes, std::size_t offset, std::size_t length) {
  // The range must lie within the bytes, which is why the tests assert the size of 256 first.
  return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
          bytes.begin() + static_cast<std::ptrdiff_t>(offset + length)};
}

// The first 165 bytes for the default colours, spelled out by hand.
constexpr std::string_view defaultScriptText =
    "NIBM0COLO.DRV\r\nL\r\nE17D\r\n07 30 02 28\r\nA1269\r\nCALL 15AE\r\n\r\nA15AE\r\n"
    "CALL 122B\r\nMOV DX,03D9\r\nMOV AL,00\r\nOUT DX,AL\r\nRET\r\n\r\nE1262\r\n1E\r\n"
    "E100\r\nB8\r\nRCX\r\n14B8\r\nNTD.DRV\r\nW\r\nQ\r\n\x1A";

// The text is 165 bytes and a record 128, so the second record has only 37 new bytes. Its other 91
// places still hold bytes 37 to 127 of the first record, which brings the file to 256.
TEST(ExpectedScriptTest, SpellsTheDefaultScriptAndRepeatsBytes37To127BehindIt) {
  const Bytes bytes = expectedScript(ColorSettings{});
  ASSERT_EQ(bytes.size(), 256U);
  EXPECT_EQ(textAt(bytes, 0, 165), defaultScriptText);
  EXPECT_EQ(textAt(bytes, 165, 91), defaultScriptText.substr(37, 91));
}

// The two lines are given without their line ends; the test adds them before comparing.
struct ScriptCase {
  const char* name;
  ColorSettings settings;
  const char* attributesLine;
  const char* borderLine;
};

std::ostream& operator<<(std::ostream& out, const ScriptCase& scriptCase) {
  return out << scriptCase.name;
}

class ScriptBytesTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptBytesTest, WritesTheTwoRecordsOfTheScript) {
  const ScriptCase& scriptCase = GetParam();
  MemoryDisk disk;

  writePatchScript(disk, scriptCase.settings);

  // Fatal on purpose, because the next line dereferences the file and needs it to exist.
  ASSERT_EQ(disk.fileNames(), std::vector<std::string>{"newcolor.in"});
  const Bytes bytes = *disk.file("newcolor.in");
  EXPECT_EQ(bytes, expectedScript(scriptCase.settings));
  // Fixed places, checked apart from the oracle.
  ASSERT_EQ(bytes.size(), 256U);
  // The first two lines take 15 + 3 bytes, so E17D starts at 18. Colours are written with two
  // digits whatever their value, which keeps the later offsets the same in all cases.
  EXPECT_EQ(textAt(bytes, 18, 6), "E17D\r\n");
  EXPECT_EQ(textAt(bytes, 24, 13), std::string(scriptCase.attributesLine) + "\r\n");
  EXPECT_EQ(textAt(bytes, 88, 11), std::string(scriptCase.borderLine) + "\r\n");
  // These eight bytes straddle the record boundary at 128: 1E and its line end close the first
  // record, and E100 opens the second.
  EXPECT_EQ(textAt(bytes, 124, 8), "1E\r\nE100");
  EXPECT_EQ(textAt(bytes, 161, 4), "Q\r\n\x1A");
  // Offset 165 is place 37 of the second record, so it repeats byte 37 of the script, where the
  // A1269 line starts.
  EXPECT_EQ(textAt(bytes, 165, 7), "A1269\r\n");
  EXPECT_EQ(textAt(bytes, 252, 4), "1E\r\n");
  EXPECT_EQ(disk.pendingReplacements(), 0);
}

// In the last case 15, 16, 9 and 10 must become 0F 10 09 0A, which shows both the padding and the
// upper-case digits.
INSTANTIATE_TEST_SUITE_P(
    Colours, ScriptBytesTest,
    ::testing::Values(ScriptCase{"defaults", ColorSettings{}, "07 30 02 28", "MOV AL,00"},
                      ScriptCase{"zeros", ColorSettings{0, 0, 0, 0, 0}, "00 00 00 00", "MOV AL,00"},
                      ScriptCase{"largest", ColorSettings{127, 127, 127, 127, 15}, "7F 7F 7F 7F", "MOV AL,0F"},
                      ScriptCase{"leadingZeros", ColorSettings{15, 16, 9, 10, 10}, "0F 10 09 0A", "MOV AL,0A"}),
    [](const ::testing::TestParamInfo<ScriptCase>& param) { return std::string(param.param.name); });

TEST(WritePatchScriptTest, ReplacesAnOldScriptOfAnotherLength) {
  MemoryDisk disk;
  // Longer than the 256 bytes of a new script, so any remainder of the old file would show up in
  // the comparison.
  disk.addFile("newcolor.in", Bytes(1000, 'x'));
  const ColorSettings settings{1, 2, 3, 4, 5};

  writePatchScript(disk, settings);

  EXPECT_EQ(disk.file("newcolor.in"), expectedScript(settings));
}

// inject sets up the fault on the disk before the writer runs; text and location are what the
// Failure must then carry.
struct FailureCase {
  const char* name;
  std::function<void(MemoryDisk&)> inject;
  const char* text;
  int location;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& failureCase) {
  return out << failureCase.name;
}

class ScriptFailureTest : public ::testing::TestWithParam<FailureCase> {
protected:
  // Runs the writer with the chosen fault and checks the failure it raises.
  void expectFailure(MemoryDisk& disk) const {
    const FailureCase& failureCase = GetParam();
    // Has to come before the write, since the fault is triggered by a step inside it.
    failureCase.inject(disk);
    try {
      writePatchScript(disk, ColorSettings{});
      // Leaves only this helper, so the calling test still goes on to check the files.
      FAIL() << "no failure raised";
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), failureCase.text);
      EXPECT_EQ(failure.location(), failureCase.location);
    }
    // By this point the exception has left the writer, so a replacement it had begun must be gone.
    EXPECT_EQ(disk.pendingReplacements(), 0) << "the unfinished script was not discarded";
  }
};

TEST_P(ScriptFailureTest, LeavesTheOldScriptAsItWas) {
  MemoryDisk disk;
  // Short and unlike any script, so even a partial overwrite would be noticed.
  const Bytes oldScript = {'o', 'l', 'd', '\r', '\n'};
  disk.addFile("newcolor.in", oldScript);

  expectFailure(disk);

  EXPECT_EQ(disk.fileNames(), std::vector<std::string>{"newcolor.in"});
  EXPECT_EQ(disk.file("newcolor.in"), oldScript);
}

// Runs the same faults on an empty disk, where not even a partly written newcolor.in may appear.
TEST_P(ScriptFailureTest, LeavesNoScriptWhereThereWasNone) {
  MemoryDisk disk;

  expectFailure(disk);

  EXPECT_TRUE(disk.fileNames().empty());
}

// Records are counted from 0, while the create and commit faults are set with 1. The location
// tells how far the writing got: 1110 for creating the file and 1330 for the first record. The
// second record and the commit share 1400, so there only the text can tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Steps, ScriptFailureTest,
    ::testing::Values(
        FailureCase{"createWriteProtected", [](MemoryDisk& disk) { disk.failCreate(1, failureText::diskWriteProtect); },
                    failureText::diskWriteProtect, 1110},
        FailureCase{"createNoDirectoryEntry", [](MemoryDisk& disk) { disk.failCreate(1, failureText::tooManyFiles); },
                    failureText::tooManyFiles, 1110},
        FailureCase{"createNotReady", [](MemoryDisk& disk) { disk.failCreate(1, failureText::diskNotReady); },
                    failureText::diskNotReady, 1110},
        FailureCase{"firstRecordDiskFull", [](MemoryDisk& disk) { disk.failRecord(0, failureText::diskFull); },
                    failureText::diskFull, 1330},
        FailureCase{"firstRecordMediaError", [](MemoryDisk& disk) { disk.failRecord(0, failureText::diskMediaError); },
                    failureText::diskMediaError, 1330},
        FailureCase{"secondRecordDiskFull", [](MemoryDisk& disk) { disk.failRecord(1, failureText::diskFull); },
                    failureText::diskFull, 1400},
        FailureCase{"secondRecordNotReady", [](MemoryDisk& disk) { disk.failRecord(1, failureText::diskNotReady); },
                    failureText::diskNotReady, 1400},
        FailureCase{"commitWriteProtected", [](MemoryDisk& disk) { disk.failCommit(1, failureText::diskWriteProtect); },
                    failureText::diskWriteProtect, 1400}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace colorsetup
