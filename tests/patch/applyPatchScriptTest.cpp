/*
 * Feeds patch scripts to applyPatchScript and checks the driver image it returns, or the message
 * of the FileRefused it throws. Many of the scripts come from writtenScript and then pass through
 * an edit that replaces or removes a numbered line, so those numbers depend on the layout
 * writtenScript produces. Addresses in a script stand 0x100 above offsets in the driver: E17D
 * changes offset 0x7D. Results are compared with expectedPatchedDriver, with what ndisasm reads,
 * or with bytes worked out by hand.
 */
#include "patch/applyPatchScript.h"

#include "patch/FileRefused.h"
#include "support/ExpectedDriver.h"
#include "support/writtenScript.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace colorsetup {
namespace {

using testing::expectedPatchedDriver;
using testing::syntheticDriver;
using testing::writtenScript;

using Bytes = std::vector<std::uint8_t>;

// The script with its line `number` (from 1) put in place of the old one;
// an empty replacement list takes the line out.
std::string withLine(const std::string& script, std::size_t number, const std::vector<std::string>& replacement) {
  // Everything from the first 0x1A on is dropped and not put back. Without that byte find gives
  // npos and the whole text is kept, so a result can pass through here again, as withBlanks does.
  std::istringstream in(script.substr(0, script.find('\x1A')));
  std::string text;
  std::string line;
  for (std::size_t at = 1; std::getline(in, line); ++at) {
    if (at != number) {
      // getline removes only the line feed; a carriage return stays on the kept line.
      text += line + "\n";
      continue;
    }
    for (const std::string& newLine : replacement) {
      text += newLine + "\r\n";
    }
  }
  return text;
}

std::string lowerCase(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return text;
}

std::string withoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The same commands as the debugger also takes them: blanks between the
// parts, and left and right of the comma.
std::string withBlanks(const std::string& script) {
  // Each replacement is one line for one, so the later numbers 10, 19 and 21 still fit.
  std::string text = withLine(script, 3, {" E 17D"});
  text = withLine(text, 10, {"  mov  dx , 3D9 "});
  text = withLine(text, 19, {"R CX"});
  return withLine(text, 21, {"N  td.drv  "});
}

struct ApplyCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique in its suite.
  const char* name;
  ColorSettings settings;
  std::size_t driverLength;
  // Must keep the meaning of the script, because the expected result is computed from the settings
  // alone.
  std::function<std::string(std::string)> edit;
};

std::ostream& operator<<(std::ostream& out, const ApplyCase& applyCase) {
  return out << applyCase.name;
}

// The parameterised tests are listed under Colours/OwnScriptTest, so the plain TEST further down
// can use the same suite name.
class OwnScriptTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(OwnScriptTest, PatchesTheDriverAsTheDebuggerWould) {
  const ApplyCase& applyCase = GetParam();
  const Bytes driver = syntheticDriver(applyCase.driverLength);

  const PatchedDriver patched = applyPatchScript(applyCase.edit(writtenScript(applyCase.settings)), driver);

  EXPECT_EQ(patched.bytes, expectedPatchedDriver(driver, applyCase.settings));
  EXPECT_EQ(patched.colors, applyCase.settings);
}

const auto unchanged = [](std::string script) { return script; };

// The driver lengths try the edges. 0x7F ends inside the four colour bytes that E17D enters at
// offsets 0x7D to 0x80, so the image has to grow. 0x14AE ends just where the routine at address
// 15AE begins. 0x3000 reaches past the 0x14B8 bytes that the script writes, and the rest is
// dropped. 0xFFFF is one byte short of the length refused at the load.
INSTANTIATE_TEST_SUITE_P(
    Colours, OwnScriptTest,
    ::testing::Values(ApplyCase{"defaults", ColorSettings{}, 0x14AE, unchanged},
                      ApplyCase{"zeros", ColorSettings{0, 0, 0, 0, 0}, 0x14AE, unchanged},
                      ApplyCase{"largest", ColorSettings{127, 127, 127, 127, 15}, 0x14AE, unchanged},
                      ApplyCase{"leadingZeros", ColorSettings{15, 16, 9, 10, 10}, 0x14AE, unchanged},
                      ApplyCase{"shortDriverLeavesZeros", ColorSettings{1, 2, 3, 4, 5}, 0x7F, unchanged},
                      ApplyCase{"longDriverIsCut", ColorSettings{1, 2, 3, 4, 5}, 0x3000, unchanged},
                      ApplyCase{"largestDriver", ColorSettings{}, 0xFFFF, unchanged},
                      ApplyCase{"lowerCase", ColorSettings{0x5A, 0x6B, 0x7C, 0x0D, 14}, 0x14AE, lowerCase},
                      ApplyCase{"lineFeedsOnly", ColorSettings{}, 0x14AE, withoutCarriageReturns},
                      ApplyCase{"blanks", ColorSettings{}, 0x14AE, withBlanks}),
    [](const ::testing::TestParamInfo<ApplyCase>& param) { return std::string(param.param.name); });

// The instructions ndisasm reads in `count` bytes from `skip` on, taken as
// standing at `origin`.
std::vector<std::string> disassembly(const Bytes& bytes, std::size_t skip, std::size_t count, unsigned origin) {
  // mkstemp writes the chosen name over the six X's, so this has to be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/colorsetup-td-XXXXXX";
  const int descriptor = ::mkstemp(path);
  EXPECT_GE(descriptor, 0);
  ::close(descriptor);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before ndisasm opens it. The caller must keep skip + count within the bytes.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data() + skip), static_cast<std::streamsize>(count));
  std::ostringstream command;
  // With the origin given, ndisasm prints the targets of relative calls as the addresses the
  // script uses.
  command << "ndisasm -b 16 -o 0x" << std::hex << origin << " " << path;
  // NOLINTNEXTLINE(cert-env33-c): a fixed command on a file name of the test's own making
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.str().c_str(), "r"), ::pclose);
  std::vector<std::string> instructions;
  std::array<char, 256> buffer{};
  // If popen fails, the pipe is null, the loop is skipped and the caller gets an empty list to
  // compare.
  while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
    // Each line: the offset, the code, then the instruction.
    std::istringstream line(buffer.data());
    std::string offset;
    std::string code;
    std::string instruction;
    line >> offset >> code >> std::ws;
    std::getline(line, instruction);
    instructions.push_back(instruction);
  }
  ::unlink(path);
  return instructions;
}

TEST(OwnScriptTest, WritesARoutineThatSetsTheBorderColour) {
  for (const int border : {0, 9, 15}) {
    const ColorSettings settings{7, 48, 2, 40, border};
    const Bytes written = applyPatchScript(writtenScript(settings), syntheticDriver()).bytes;

    std::ostringstream move;
    move << "mov al,0x" << std::hex << border;
    // The five instructions take 3 + 3 + 2 + 1 + 1 = 10 bytes, offsets 0x14AE to 0x14B7. The
    // border is the second byte of mov al, at 0x14B5.
    EXPECT_EQ(disassembly(written, 0x14AE, 10, 0x15AE),
              (std::vector<std::string>{"call 0x122b", "mov dx,0x3d9", move.str(), "out dx,al", "ret"}))
        << "border " << border;
    // The routine also has to be reached: the three bytes at address 1269 must be a call to it.
    EXPECT_EQ(disassembly(written, 0x1169, 3, 0x1269), std::vector<std::string>{"call 0x15ae"});
  }
}

TEST(AssembleTest, CallsCountFromTheNextInstructionAndWrapRoundTheSegment) {
  // Without an RCX line, W writes the length that was loaded. From address 100 on, 0xFF00 bytes
  // end exactly at the top of the segment, so the call at FFF0 still lies inside the driver.
  const std::string script = "NIBM0COLO.DRV\nL\nA100\ncall 0105\nCALL 100\nCALL FF\n\n"
                             "AFFF0\nCALL 200\n\nNTD.DRV\nW\nQ\n";
  Bytes expected(0xFF00, 0x90);
  const auto put = [&](std::size_t offset, const Bytes& code) {
    std::ranges::copy(code, expected.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  // An operand is the target less the address after the three-byte call, low byte first: 105 - 103
  // = 0002, 100 - 106 = FFFA, FF - 109 = FFF6.
  put(0x0, {0xE8, 0x02, 0x00, 0xE8, 0xFA, 0xFF, 0xE8, 0xF6, 0xFF});
  put(0xFEF0, {0xE8, 0x0D, 0x02}); // 200 - (FFF0 + 3) wraps to 020D

  EXPECT_EQ(applyPatchScript(script, Bytes(0xFF00, 0x90)).bytes, expected);
}

struct BadScript {
  const char* name;
  std::function<std::string(const std::string&)> edit;
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const BadScript& badScript) {
  return out << badScript.name;
}

// The lambda copies the number and the list, since it runs in the test, when the arguments of this
// call are gone.
std::function<std::string(const std::string&)> replacing(std::size_t number, const std::vector<std::string>& lines) {
  return [=](const std::string& script) { return withLine(script, number, lines); };
}

std::function<std::string(const std::string&)> wholly(const std::string& text) {
  return [=](const std::string&) { return text; };
}

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScriptTest, IsRefusedNamingTheLine) {
  const BadScript& badScript = GetParam();
  const std::string script = badScript.edit(writtenScript(ColorSettings{}));
  try {
    applyPatchScript(script, syntheticDriver());
    // Reached when nothing was thrown. An exception of another type passes the catch, and
    // GoogleTest reports it as a failure.
    FAIL() << "refused nothing";
  } catch (const FileRefused& refused) {
    EXPECT_EQ(refused.text(), badScript.message);
  }
}

std::string asText(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Built by count, because a string made from the literal "\0" would end at once and be empty.
const std::string nul(1, '\0');

// The analyzer loses track of the edits' std::function storage inside the
// parameter generator and reports a leak that LeakSanitizer does not see.
// NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
INSTANTIATE_TEST_SUITE_P(
    Faults, BadScriptTest,
    ::testing::Values(
        BadScript{"unknownCommand", replacing(3, {"D17D"}), "line 3: \"D17D\": not a command of a patch script"},
        BadScript{"otherDriver", replacing(1, {"NCOMMAND.COM"}),
                  "line 1: \"NCOMMAND.COM\": names a file other than IBM0COLO.DRV and TD.DRV"},
        BadScript{"noName", replacing(1, {"N"}), "line 1: \"N\": names a file other than IBM0COLO.DRV and TD.DRV"},
        BadScript{"loadWithoutName", replacing(1, {}), "line 1: \"L\": loads a file other than IBM0COLO.DRV"},
        BadScript{"loadOfTheCopy", replacing(1, {"NTD.DRV"}), "line 2: \"L\": loads a file other than IBM0COLO.DRV"},
        BadScript{"writeOverTheDriver", replacing(21, {"NIBM0COLO.DRV"}),
                  "line 22: \"W\": writes a file other than TD.DRV"},
        BadScript{"writeWithoutNewName", replacing(21, {}), "line 21: \"W\": writes a file other than TD.DRV"},
        BadScript{"loadWithAddress", replacing(2, {"L 200"}), "line 2: \"L 200\": this command takes nothing after it"},
        BadScript{"badAddress", replacing(3, {"E17G"}), "line 3: \"E17G\": not an address"},
        BadScript{"longAddress", replacing(3, {"E0017D"}), "line 3: \"E0017D\": not an address"},
        BadScript{"segmentAddress", replacing(5, {"A CS:1269"}), "line 5: \"A CS:1269\": not an address"},
        BadScript{"badByte", replacing(4, {"07 30 02 2G"}), "line 4: \"07 30 02 2G\": not a line of byte values"},
        BadScript{"wideByte", replacing(4, {"07 30 02 028"}), "line 4: \"07 30 02 028\": not a line of byte values"},
        BadScript{"enterPastSegment", replacing(3, {"EFFFE"}),
                  "line 4: \"07 30 02 28\": runs past the end of the segment"},
        BadScript{"otherRegister", replacing(10, {"MOV BX,03D9"}),
                  "line 10: \"MOV BX,03D9\": not an instruction a patch script assembles"},
        BadScript{"wideOperand", replacing(11, {"MOV AL,100"}),
                  "line 11: \"MOV AL,100\": not an instruction a patch script assembles"},
        BadScript{"otherInstruction", replacing(12, {"PUSH AX"}),
                  "line 12: \"PUSH AX\": not an instruction a patch script assembles"},
        BadScript{"wordOut", replacing(12, {"OUT DX,AX"}),
                  "line 12: \"OUT DX,AX\": not an instruction a patch script assembles"},
        BadScript{"returnWithOperand", replacing(13, {"RET 2"}),
                  "line 13: \"RET 2\": not an instruction a patch script assembles"},
        BadScript{"farCall", replacing(9, {"CALL 0:122B"}),
                  "line 9: \"CALL 0:122B\": not an instruction a patch script assembles"},
        BadScript{"assemblyNotEnded", replacing(14, {}),
                  "line 14: \"E1262\": not an instruction a patch script assembles"},
        BadScript{"assemblyPastSegment", replacing(8, {"AFFFC"}),
                  "line 10: \"MOV DX,03D9\": runs past the end of the segment"},
        BadScript{"otherRegisterSet", replacing(19, {"RBX"}), "line 19: \"RBX\": not a command of a patch script"},
        BadScript{"badCount", replacing(20, {"14G8"}), "line 20: \"14G8\": not a value for CX"},
        BadScript{"quitBeforeWrite", replacing(22, {}), "line 22: \"Q\": quits before TD.DRV is written"},
        BadScript{"neverLoads", wholly("NTD.DRV\r\nRCX\r\n14B8\r\nW\r\nQ\r\n"),
                  "line 4: \"W\": writes TD.DRV, but the script has not loaded IBM0COLO.DRV"},
        BadScript{"namesTheDriverWithoutLoadingIt", replacing(2, {}),
                  "line 21: \"W\": writes TD.DRV, but the script has not loaded IBM0COLO.DRV"},
        BadScript{"writeShortOfTheColours", replacing(20, {"7"}),
                  "line 22: \"W\": writes 7 bytes, too few to hold the colours (5302 at least)"},
        BadScript{"writeShortOfTheBorder", replacing(20, {"14B5"}),
                  "line 22: \"W\": writes 5301 bytes, too few to hold the colours (5302 at least)"},
        BadScript{"writeCutsTheRoutine", replacing(20, {"14B6"}),
                  "line 22: \"W\": writes 5302 bytes, short of the 5304 that the script's changes reach"},
        BadScript{"writeLeavesOutTheReturn", replacing(20, {"14B7"}),
                  "line 22: \"W\": writes 5303 bytes, short of the 5304 that the script's changes reach"},
        BadScript{"writePastWhatIsFilled", replacing(20, {"14B9"}),
                  "line 22: \"W\": writes 5305 bytes, past the 5304 that IBM0COLO.DRV and the script fill"},
        BadScript{"writeOfTheWholeSegment", replacing(20, {"FFFF"}),
                  "line 22: \"W\": writes 65535 bytes, past the 5304 that IBM0COLO.DRV and the script fill"},
        BadScript{"nulInALine", replacing(2, {"L" + nul}),
                  "line 2: \"L" + nul + "\": this command takes nothing after it"},
        BadScript{"binary", wholly(asText(expectedPatchedDriver(syntheticDriver(), ColorSettings{}))),
                  "not a script this program wrote: its first line is not text"},
        BadScript{"farTooLong", replacing(23, {std::string(4100, ' '), "Q"}),
                  "not a script this program wrote: more than 4096 bytes"},
        BadScript{"quitWithOperand", replacing(23, {"Q 1"}), "line 23: \"Q 1\": this command takes nothing after it"},
        BadScript{"noQuit", replacing(23, {}), "the script ends after line 22 without Q"},
        BadScript{"empty", wholly(""), "the script is empty"},
        BadScript{"endsBeforeValues", wholly("NIBM0COLO.DRV\r\nL\r\nE17D"),
                  "line 3: \"E17D\": the script ends before the values to enter"},
        BadScript{"endsInAssembly", wholly("NIBM0COLO.DRV\r\nL\r\nA100\r\nRET\r\n\x1A\r\n\r\n"),
                  "line 4: \"RET\": the script ends before the empty line that ends the assembly"},
        BadScript{"longLine", replacing(3, {std::string(70, 'x')}),
                  "line 3: \"" + std::string(60, 'x') + "\"...: not a command of a patch script"},
        BadScript{"endsBeforeCount", wholly("RCX"), "line 1: \"RCX\": the script ends before the value for CX"}),
    [](const ::testing::TestParamInfo<BadScript>& param) { return std::string(param.param.name); });

TEST(BadScriptTest, ANulByteStaysInTheTextAndShowsInWhatAsAnEscape) {
  try {
    applyPatchScript(withLine(writtenScript(ColorSettings{}), 2, {"L" + nul + "1"}), syntheticDriver());
    FAIL() << "refused nothing";
  } catch (const FileRefused& refused) {
    // The nul shows as \x00 with the 1 right behind it. what() is a C string, which a raw nul
    // would end after the L.
    EXPECT_STREQ(refused.what(), "line 2: \"L\\x001\": this command takes nothing after it");
  }
}

TEST(BadDriverTest, OneOf64KilobytesIsRefusedAtTheLoad) {
  try {
    // The first length refused; the largestDriver case passes with one byte less.
    applyPatchScript(writtenScript(ColorSettings{}), Bytes(0x10000, 0x90));
    FAIL() << "refused nothing";
  } catch (const FileRefused& refused) {
    EXPECT_STREQ(refused.what(), "line 2: \"L\": IBM0COLO.DRV is 64 KB or more; the script needs it shorter");
  }
}

} // namespace
} // namespace colorsetup
