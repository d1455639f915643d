#include "control/runProgram.h"
#include "support/ExpectedScript.h"
#include "support/MemoryDisk.h"
#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/ScriptedKeyboard.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

using testing::expectedScript;
using testing::MemoryDisk;
using testing::MemoryDisplay;
using testing::RecordingSpeaker;
using testing::ScriptedKeyboard;

// Whole runs with both files on the drive, from the first prompt to the
// script on the disk, answered line by line.
TEST(WholeRun, TheScriptCarriesTheConfirmedColours) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    ColorSettings confirmed;
  };
  const Case cases[] = {
      {"every answer empty", {"", "", "", "", "", "y"}, {7, 48, 2, 40, 0}},
      {"chosen values", {"15", "16", "9", "10", "10", "Y"}, {15, 16, 9, 10, 10}},
      {"a second pass keeps the first's values",
       {"1", "127", "0", "100", "15", "n", "", "", "", "", "", "y"},
       {1, 127, 0, 100, 15}},
      {"a second pass changes one value", {"0", "0", "0", "0", "0", "N", "", "", "64", "", "", "Y"}, {0, 0, 64, 0, 0}},
      {"refused answers asked again",
       {"abc", "127", "", "", "", "16", "15", "yes", "", "", "", "", "", "y"},
       {127, 48, 2, 40, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisplay display;
    ScriptedKeyboard keyboard;
    RecordingSpeaker speaker;
    MemoryDisk disk;
    disk.addFile("DEBUG.COM", {});
    disk.addFile("IBM0COLO.DRV", {});
    for (const std::string& line : c.lines) {
      keyboard.line(line);
    }

    EXPECT_EQ(runProgram({display, keyboard, speaker, disk}), c.confirmed) << "the colours the caller reports";

    EXPECT_TRUE(keyboard.empty()) << "the run ended before its last answer";
    EXPECT_EQ(disk.file("newcolor.in"), expectedScript(c.confirmed));
    EXPECT_EQ(disk.pendingReplacements(), 0);
    EXPECT_EQ(disk.reads(), 0) << "the dialogue only tests the files for opening";
    EXPECT_EQ(disk.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "newcolor.in"}));
    for (int row = 1; row <= screenRows; ++row) {
      for (int column = 1; column <= screenColumns; ++column) {
        ASSERT_EQ(display.cell(row, column), (Cell{' ', 130})) << row << ", " << column;
      }
    }
    EXPECT_EQ(display.cursor(), (CursorState{{2, 1}, true, false}));
    EXPECT_EQ(display.borderRegister(), c.confirmed.border);
  }
}

// Only a run that wrote the script hands colours back to be reported.
TEST(WholeRun, AQuitOrABreakTellsNoColours) {
  struct Case {
    const char* name;
    bool filesPresent;
    std::string typed;
  };
  const Case cases[] = {
      {"quit at the question after three missing files", false, "\r\rq\r"},
      {"break at the first question", true, "\x03"},
      {"break at the confirmation", true, "\r\r\r\r\r\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisplay display;
    ScriptedKeyboard keyboard;
    RecordingSpeaker speaker;
    MemoryDisk disk;
    if (c.filesPresent) {
      disk.addFile("DEBUG.COM", {});
      disk.addFile("IBM0COLO.DRV", {});
    }
    keyboard.type(c.typed);

    EXPECT_EQ(runProgram({display, keyboard, speaker, disk}), std::nullopt);

    EXPECT_TRUE(keyboard.empty());
    EXPECT_EQ(disk.file("newcolor.in"), std::nullopt);
  }
}

} // namespace
} // namespace colorsetup
