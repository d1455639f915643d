#include "control/readColorFile.h"

#include "patch/FileRefused.h"
#include "ports/Failure.h"
#include "support/ExpectedDriver.h"
#include "support/ExpectedScript.h"
#include "support/MemoryDisk.h"

#include <gtest/gtest.h>
#include <string>

namespace colorsetup {
namespace {

using testing::expectedPatchedDriver;
using testing::expectedScript;
using testing::MemoryDisk;
using testing::syntheticDriver;

TEST(ReadColorFileTest, ReadsAScriptOrADriverOfTheGivenName) {
  // The five values differ within each set, so two fields read in swapped order fail the
  // comparison.
  const ColorSettings scriptColors{1, 2, 3, 4, 5};
  const ColorSettings driverColors{0x70, 0x07, 0x1F, 0x4E, 9};
  MemoryDisk disk;
  disk.addFile("newcolor.in", expectedScript(scriptColors));
  disk.addFile("TD.DRV", expectedPatchedDriver(syntheticDriver(), driverColors));

  EXPECT_EQ(readColorFile(disk, "newcolor.in"), scriptColors);
  EXPECT_EQ(readColorFile(disk, "TD.DRV"), driverColors);
}

TEST(ReadColorFileTest, RefusesAFileItCannotTakeNamingIt) {
  MemoryDisk disk;
  disk.addFile("IBM0COLO.DRV", syntheticDriver());
  disk.addFile("newcolor.in", expectedScript({}));
  disk.failRead("newcolor.in", 1, failureText::diskMediaError);
  const auto refusal = [&](const char* name) {
    try {
      readColorFile(disk, name);
      return std::string("nothing refused");
    } catch (const FileRefused& refused) {
      return std::string(refused.what());
    }
  };

  EXPECT_EQ(refusal("old.in"), "'old.in': File not found");
  EXPECT_EQ(refusal("newcolor.in"), "'newcolor.in': Disk Media Error");
  EXPECT_EQ(refusal("IBM0COLO.DRV"),
            "'IBM0COLO.DRV': neither a patch script written by colorsetup nor a driver patched by one");
}

} // namespace
} // namespace colorsetup
