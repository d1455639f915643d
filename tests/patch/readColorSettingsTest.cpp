/*
 * Checks that readColorSettings recovers the five colours both from a patch script and from a
 * driver patched by one, telling the two apart by their bytes alone. Good inputs come from the
 * expected script and driver builders, so reading must give back the settings they were built
 * from. Bad inputs are made from the same builders by changing one line, one byte or the length,
 * and must raise FileRefused with an exact message.
 */
#include "patch/readColorSettings.h"

#include "patch/FileRefused.h"
#include "support/ExpectedDriver.h"
#include "support/ExpectedScript.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

using testing::expectedPatchedDriver;
using testing::expectedScript;
using testing::syntheticDriver;

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(ReadColorSettingsTest, ReadsTheColoursOfAScriptAndOfADriverPatchedByIt) {
  for (const ColorSettings& settings : {ColorSettings{}, ColorSettings{0, 0, 0, 0, 0},
                                        ColorSettings{127, 127, 127, 127, 15}, ColorSettings{15, 16, 9, 10, 10}}) {
    EXPECT_EQ(readColorSettings(expectedScript(settings)), settings);
    EXPECT_EQ(readColorSettings(expectedPatchedDriver(syntheticDriver(), settings)), settings);
  }
}

TEST(ReadColorSettingsTest, TakesAScriptInLowerCaseWithLineFeedsOnly) {
  // The text stops after the MOV AL line, which holds the last colour needed; the commands that
  // would follow are not required for reading. The border value 0e is 14.
  const std::string script = "nibm0colo.drv\nl\ne17d\n0f 1a 2b 3c\na1269\ncall 15ae\n\na15ae\ncall 122b\n"
                             "mov dx,03d9\nmov al,0e\n";

  EXPECT_EQ(readColorSettings(bytesOf(script)), (ColorSettings{0x0F, 0x1A, 0x2B, 0x3C, 0x0E}));
}

// The default script with its line `number` (from 1) in place of the old one.
Bytes scriptWithLine(std::size_t number, std::string_view line) {
  const Bytes script = expectedScript(ColorSettings{});
  std::string text(script.begin(), script.end());
  std::size_t start = 0;
  for (std::size_t at = 1; at < number; ++at) {
    // Moves to the start of the next line. The number must lie within the script: past the last
    // line feed find gives npos, and adding 1 would wrap round to the start of the text.
    start = text.find('\n', start) + 1;
  }
  // Replaces only up to the carriage return, so the line keeps its ending and the lines behind it
  // keep their numbers even when the new text has another length.
  text.replace(start, text.find('\r', start) - start, line);
  return bytesOf(text);
}

// The offset counts from the start of the file, so it is 100 hex below the address used in a
// script: the first colour, entered at 17D, is at 7D.
Bytes driverWith(std::size_t offset, std::uint8_t byte) {
  Bytes driver = expectedPatchedDriver(syntheticDriver(), ColorSettings{});
  driver[offset] = byte;
  return driver;
}

// Meant for shortening; a length beyond the driver would add zeros instead.
Bytes patchedDriverCutAt(std::size_t length) {
  Bytes driver = expectedPatchedDriver(syntheticDriver(), ColorSettings{});
  driver.resize(length);
  return driver;
}

// The message is the full text expected from the refusal.
struct BadFile {
  const char* name;
  Bytes bytes;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const BadFile& badFile) {
  return out << badFile.name;
}

class BadColorFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadColorFileTest, IsRefusedSayingWhy) {
  try {
    readColorSettings(GetParam().bytes);
    FAIL() << "refused nothing";
  } catch (const FileRefused& refused) {
    // Both sides are C strings, so their contents have to be compared, not their addresses.
    EXPECT_STREQ(refused.what(), GetParam().message);
  }
}

// Expected when the bytes are recognised as neither kind of file. Once a file passes as a script
// or a patched driver, the message names the line or the colour at fault instead.
constexpr const char* neither = "neither a patch script written by colorsetup nor a driver patched by one";

// The routine starts at 14AE with two three-byte instructions, so the MOV AL opcode is at 14B4 and
// the border at 14B5. Changing the opcode, or cutting the file to 14B5 bytes so that it ends with
// the opcode, leaves a driver not recognised as patched. The line with two blanks is as long as a
// correct one, so checking the length would not catch it. Values are hexadecimal in the file and
// decimal in the message: 80 is reported as 128, and a border of 10 as 16.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadColorFileTest,
    ::testing::Values(BadFile{"empty", {}, neither}, BadFile{"otherText", bytesOf("hello\r\n"), neither},
                      BadFile{"unpatchedDriver", syntheticDriver(), neither},
                      BadFile{"noMoveBeforeTheBorder", driverWith(0x14B4, 0xB1), neither},
                      BadFile{"cutBeforeTheBorder", patchedDriverCutAt(0x14B5), neither},
                      BadFile{"nameAloneWithoutLineEnd", bytesOf("NIBM0COLO.DRV"), neither},
                      BadFile{"scriptCut", bytesOf("NIBM0COLO.DRV\r\nL\r\nE17D\r\n07 30 02 28\r\n"),
                              "the script ends before its MOV AL line"},
                      BadFile{"oneDigit", scriptWithLine(4, "07 30 02 8"),
                              "line 4 of the script, \"07 30 02 8\", is not as colorsetup writes it"},
                      BadFile{"twoBlanks", scriptWithLine(4, "07 30  2 28"),
                              "line 4 of the script, \"07 30  2 28\", is not as colorsetup writes it"},
                      BadFile{"fiveValues", scriptWithLine(4, "07 30 02 28 00"),
                              "line 4 of the script, \"07 30 02 28 00\", is not as colorsetup writes it"},
                      BadFile{"notHex", scriptWithLine(4, "07 3G 02 28"),
                              "line 4 of the script, \"07 3G 02 28\", is not as colorsetup writes it"},
                      BadFile{"otherRegister", scriptWithLine(11, "MOV AH,00"),
                              "line 11 of the script, \"MOV AH,00\", is not as colorsetup writes it"},
                      BadFile{"borderOneDigit", scriptWithLine(11, "MOV AL,0"),
                              "line 11 of the script, \"MOV AL,0\", is not as colorsetup writes it"},
                      BadFile{"scriptCellTooLarge", scriptWithLine(4, "07 30 80 28"),
                              "the unprotected data cell colour is 128, not one from 0 to 127"},
                      BadFile{"scriptBorderTooLarge", scriptWithLine(11, "MOV AL,10"),
                              "the border colour is 16, not one from 0 to 15"},
                      BadFile{"driverCellTooLarge", driverWith(0x7D, 0xFF),
                              "the protected data cell colour is 255, not one from 0 to 127"},
                      BadFile{"driverCursorTooLarge", driverWith(0x80, 0x80),
                              "the unprotected data and cursor colour is 128, not one from 0 to 127"},
                      BadFile{"driverBorderTooLarge", driverWith(0x14B5, 0x1F),
                              "the border colour is 31, not one from 0 to 15"}),
    [](const ::testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

} // namespace
} // namespace colorsetup
