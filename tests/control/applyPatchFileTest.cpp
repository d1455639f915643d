/*
 * Runs applyPatchFile against a disk kept in memory and compares the summary it returns, or the
 * exception it throws, with exact texts. A good run must turn the unpatched driver and a script
 * into a new TD.DRV; a failed one must leave TD.DRV as it was. The tests fill a disk, make the
 * call, then look at the disk again. Helpers build both the script and the expected driver from
 * the same ColorSettings, so the two sides follow from one set of numbers.
 */
#include "control/applyPatchFile.h"

#include "patch/FileRefused.h"
#include "ports/Failure.h"
#include "support/ExpectedDriver.h"
#include "support/MemoryDisk.h"
#include "support/writtenScript.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

using testing::expectedPatchedDriver;
using testing::MemoryDisk;
using testing::syntheticDriver;
using testing::writtenScript;

using Bytes = std::vector<std::uint8_t>;

// Two iterators in braces pick the vector's range constructor, since iterators do not convert to
// bytes.
Bytes bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(ApplyPatchFileTest, PutsThePatchedDriverInPlaceOfTDDrvAndSaysWhatItHolds) {
  // Decimal here, hexadecimal in the summary: 15, 16, 9, 10 become cells 0F 10 09 0A, and the last
  // 10 becomes border 0A.
  const ColorSettings settings{15, 16, 9, 10, 10};
  MemoryDisk disk;
  disk.addFile("IBM0COLO.DRV", syntheticDriver());
  disk.addFile("NEWCOLOR.IN", bytesOf(writtenScript(settings)));
  // Longer than the 5304 bytes to be written, so anything left over from the old copy would show
  // in the comparison.
  disk.addFile("TD.DRV", Bytes(9000, 'o'));

  EXPECT_EQ(applyPatchFile(disk, "newcolor.in"), "TD.DRV written: 5304 bytes; cells 0F 10 09 0A, border 0A");

  EXPECT_EQ(disk.fileNames(), (std::vector<std::string>{"IBM0COLO.DRV", "NEWCOLOR.IN", "TD.DRV"}));
  EXPECT_EQ(disk.file("TD.DRV"), expectedPatchedDriver(syntheticDriver(), settings));
  EXPECT_EQ(disk.file("IBM0COLO.DRV"), syntheticDriver());
  EXPECT_EQ(disk.pendingReplacements(), 0);
}

// No newcolor.in is on this disk, so the script can only come from the argument. TD.DRV is not
// there beforehand either, so it is created rather than replaced.
TEST(ApplyPatchFileTest, TakesTheScriptOfTheGivenName) {
  MemoryDisk disk;
  disk.addFile("IBM0COLO.DRV", syntheticDriver());
  disk.addFile("blue.in", bytesOf(writtenScript({0x17, 0x71, 0x1E, 0x4F, 1})));

  EXPECT_EQ(applyPatchFile(disk, "blue.in"), "TD.DRV written: 5304 bytes; cells 17 71 1E 4F, border 01");
  EXPECT_EQ(disk.file("TD.DRV"), expectedPatchedDriver(syntheticDriver(), {0x17, 0x71, 0x1E, 0x4F, 1}));
}

struct ApplyFault {
  const char* name;
  std::function<void(MemoryDisk&)> prepare;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const ApplyFault& fault) {
  return out << fault.name;
}

// Shared by the cases of 10000h and 30000h bytes: from 64 KB on, the message gives no exact
// length.
constexpr const char* tooLong64 = "'IBM0COLO.DRV': 64 KB or more, too long: the patch's routine would overwrite its "
                                  "bytes from 5294 on; the patch fits a driver of 4460 to 5294 bytes";

class ApplyFaultTest : public ::testing::TestWithParam<ApplyFault> {};

TEST_P(ApplyFaultTest, SaysWhatWentWrongAndLeavesTDDrvAsItWas) {
  const Bytes oldCopy(300, 'o');
  MemoryDisk disk;
  disk.addFile("IBM0COLO.DRV", syntheticDriver());
  disk.addFile("newcolor.in", bytesOf(writtenScript(ColorSettings{})));
  disk.addFile("TD.DRV", oldCopy);
  GetParam().prepare(disk);
  // Taken after the fault is prepared, because some faults put another driver on the disk.
  const auto driver = disk.file("IBM0COLO.DRV");

  try {
    applyPatchFile(disk, "newcolor.in");
    // FAIL returns from the test at once, so the disk is checked only after an exception was
    // caught.
    FAIL() << "nothing went wrong";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }

  EXPECT_EQ(disk.file("TD.DRV"), oldCopy);
  EXPECT_EQ(disk.file("IBM0COLO.DRV"), driver);
  EXPECT_EQ(disk.pendingReplacements(), 0);
}

// Records count from 0, so failRecord(0, ...) hits the first one, while the other faults take 1
// for the first call. The three write faults must each say that TD.DRV is as it was. The names
// become parts of test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Faults, ApplyFaultTest,
    ::testing::Values(
        ApplyFault{"unreadableScript",
                   [](MemoryDisk& disk) { disk.failRead("newcolor.in", 1, failureText::diskMediaError); },
                   "'newcolor.in': Disk Media Error"},
        ApplyFault{"unreadableDriver",
                   [](MemoryDisk& disk) { disk.failRead("ibm0colo.drv", 1, failureText::diskNotReady); },
                   "'IBM0COLO.DRV': Disk not Ready"},
        ApplyFault{
            "refusedScript",
            [](MemoryDisk& disk) { disk.addFile("newcolor.in", bytesOf("NIBM0COLO.DRV\r\nL\r\nE17D\r\nxx\r\n")); },
            "'newcolor.in': line 4: \"xx\": not a line of byte values"},
        ApplyFault{"driverOf64Kilobytes", [](MemoryDisk& disk) { disk.addFile("IBM0COLO.DRV", Bytes(0x10000, 0x90)); },
                   tooLong64},
        ApplyFault{"driverFarLonger", [](MemoryDisk& disk) { disk.addFile("IBM0COLO.DRV", Bytes(0x30000, 0x90)); },
                   tooLong64},
        ApplyFault{"driverIsTDDrv", [](MemoryDisk& disk) { disk.linkFiles("ibm0colo.drv", "td.drv"); },
                   "'IBM0COLO.DRV': the same file as TD.DRV, so the patch would take the unpatched driver away; "
                   "TD.DRV must be a file of its own"},
        ApplyFault{"createRefused", [](MemoryDisk& disk) { disk.failCreate(1, failureText::tooManyFiles); },
                   "'TD.DRV': cannot write it: Too many files; it is as it was"},
        ApplyFault{"diskFull", [](MemoryDisk& disk) { disk.failRecord(0, failureText::diskFull); },
                   "'TD.DRV': cannot write it: Disk full; it is as it was"},
        ApplyFault{"commitFails", [](MemoryDisk& disk) { disk.failCommit(1, failureText::diskWriteProtect); },
                   "'TD.DRV': cannot write it: Disk Write Protect; it is as it was"}),
    [](const ::testing::TestParamInfo<ApplyFault>& param) { return std::string(param.param.name); });

// With both files missing the script is the one named, so it is looked for before the driver.
TEST(ApplyPatchFileTest, SaysWhichFileIsMissing) {
  MemoryDisk disk;
  try {
    applyPatchFile(disk, "newcolor.in");
    FAIL() << "nothing went wrong";
  } catch (const FileRefused& refused) {
    EXPECT_STREQ(refused.what(), "'newcolor.in': File not found");
  }
  disk.addFile("newcolor.in", bytesOf(writtenScript(ColorSettings{})));
  try {
    applyPatchFile(disk, "newcolor.in");
    FAIL() << "nothing went wrong";
  } catch (const FileRefused& refused) {
    EXPECT_STREQ(refused.what(), "'IBM0COLO.DRV': File not found");
  }
  EXPECT_EQ(disk.fileNames(), std::vector<std::string>{"newcolor.in"});
}

} // namespace
} // namespace colorsetup

namespace colorsetup {
namespace {

struct DriverSize {
  std::size_t length;
  bool written;
  std::string answer; // the summary, or the refusal
};

// The script writes its routine at 5294 and patches places up to 4459: the
// driver must reach past those and end where the routine begins.
TEST(ApplyPatchFileTest, TakesOnlyADriverThePatchFitsAndCountsTheZerosWritten) {
  const std::string fits = "; the patch fits a driver of 4460 to 5294 bytes";
  const std::string tooShort = ", too short to hold the places the patch changes" + fits;
  const std::string tooLong = ", too long: the patch's routine would overwrite its bytes from 5294 on" + fits;
  const std::string summary = "TD.DRV written: 5304 bytes; cells 07 30 02 28, border 00";
  // Offsets count from 0: a driver of 4459 bytes ends at offset 4458 and misses the last patched
  // place, while 4460 bytes reach it. The gap up to 5294 is filled with zeros, so 4460 bytes leave
  // 5294 - 4460 = 834, and 5293 bytes leave 1, which also turns the text to the singular.
  const std::vector<DriverSize> cases = {
      {0, false, "'IBM0COLO.DRV': 0 bytes" + tooShort},
      {100, false, "'IBM0COLO.DRV': 100 bytes" + tooShort},
      {4459, false, "'IBM0COLO.DRV': 4459 bytes" + tooShort},
      {4460, true, summary + "; 834 bytes missing from IBM0COLO.DRV are written as zeros"},
      {5293, true, summary + "; 1 byte missing from IBM0COLO.DRV is written as zeros"},
      {5294, true, summary},
      {5295, false, "'IBM0COLO.DRV': 5295 bytes" + tooLong},
      {5301, false, "'IBM0COLO.DRV': 5301 bytes" + tooLong},
  };
  for (const DriverSize& size : cases) {
    const Bytes oldCopy(300, 'o');
    MemoryDisk disk;
    disk.addFile("IBM0COLO.DRV", syntheticDriver(size.length));
    disk.addFile("newcolor.in", bytesOf(writtenScript(ColorSettings{})));
    disk.addFile("TD.DRV", oldCopy);

    std::string said;
    try {
      said = applyPatchFile(disk, "newcolor.in");
    } catch (const FileRefused& refused) {
      said = refused.text();
    }

    EXPECT_EQ(said, size.answer) << size.length << " bytes";
    EXPECT_EQ(disk.file("TD.DRV"),
              size.written ? expectedPatchedDriver(syntheticDriver(size.length), ColorSettings{}) : oldCopy)
        << size.length << " bytes";
  }
}

// Only what neither the driver nor the script filled is zero.
TEST(ApplyPatchFileTest, DoesNotCountBytesTheScriptEntersAsZeros) {
  std::string script = writtenScript(ColorSettings{});
  // DEBUG loads a file at 100h, so address 15A0h is offset 14A0h, or 5280, inside the gap from
  // 4460 to 5293. The three bytes entered there cut the zeros from 834 to 831. Without an E1262 in
  // the script, find would give npos and insert would throw.
  script.insert(script.find("E1262"), "E15A0\r\n01 02 03\r\n");
  MemoryDisk disk;
  disk.addFile("IBM0COLO.DRV", syntheticDriver(4460));
  disk.addFile("newcolor.in", bytesOf(script));

  EXPECT_EQ(applyPatchFile(disk, "newcolor.in"), "TD.DRV written: 5304 bytes; cells 07 30 02 28, border 00; 831 bytes "
                                                 "missing from IBM0COLO.DRV are written as zeros");
}

} // namespace
} // namespace colorsetup
