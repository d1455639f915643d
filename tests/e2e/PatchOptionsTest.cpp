/*
 * Runs the program on a pseudo-terminal with --apply, which patches the driver from a script
 * without a dialogue, and with --from, which starts the dialogue with the colours of a file. A
 * shared fixture fills a scratch folder, piped() builds the session options, and withFault() wraps
 * their command so that a chosen system call fails or a signal arrives. Once the process has
 * ended, its exit, its output and the bytes in the folder are compared with what the expected-file
 * builders make; the --from test also reads the screen at the first question. Several failure
 * cases compare the list of file names too, which shows up leftover temporary files.
 */
#include "Dialogue.h"
#include "PtySession.h"
#include "RunEnding.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedDriver.h"
#include "support/ExpectedScript.h"
#include "support/caseName.h"
#include "support/dialogueTexts.h"
#include "support/rowText.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

using testing::acceptDefaults;
using testing::asText;
using testing::byName;
using testing::expectedPatchedDriver;
using testing::expectedScript;
using testing::expectOrdinaryEnding;
using testing::firstQuestion;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::ScreenCell;
using testing::SessionOptions;
using testing::syntheticDriver;
using testing::waitForPrompt;

using Bytes = std::vector<std::uint8_t>;

// A folder as the spreadsheet keeps it: the debugger, the driver, and what an
// earlier run left.
class PatchOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder.writeFile("DEBUG.COM");
    folder.writeFile("IBM0COLO.DRV", asText(syntheticDriver()));
    folder.writeFile("TD.DRV", oldCopy);
  }

  // The program with `arguments` in the folder, its output and errors piped.
  [[nodiscard]] SessionOptions piped(const std::vector<std::string>& arguments) const {
    // The arguments go after the command that SessionOptions starts with, so the program stays
    // first and withFault() can still put a wrapper in front of the whole.
    SessionOptions options;
    options.folder = folder.path();
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    options.outputIsTerminal = false;
    options.errorsToTerminal = false;
    return options;
  }

  // The same with one system call made to fail, as `fault` names it for the
  // preloaded fault library.
  [[nodiscard]] static SessionOptions withFault(SessionOptions options, const std::string& fault) {
    // env sets the two variables for the command that follows it, so the old command must come
    // last. A fault reads as call, occurrence, error or signal name, and file:
    // "write:1:ENOSPC:TD.DRV" makes the first write to TD.DRV fail with ENOSPC.
    std::vector<std::string> command = {"/usr/bin/env", std::string("LD_PRELOAD=") + COLORSETUP_FAULT_PRELOAD,
                                        "COLORSETUP_FAULT=" + fault};
    command.insert(command.end(), options.command.begin(), options.command.end());
    options.command = command;
    return options;
  }

  // Deliberately not a driver: a TD.DRV that still holds these bytes after a run was not replaced.
  static constexpr std::string_view oldCopy = "an old TD.DRV";
  ScratchFolder folder;
};

TEST_F(PatchOptionsTest, ApplyWritesTheDriverTheScriptMakesAndSaysWhatItHolds) {
  // Given in decimal while the report is in hexadecimal: 15, 16, 9 and 10 come out as cells 0F 10
  // 09 0A, and the border 10 as 0A.
  const ColorSettings settings{15, 16, 9, 10, 10};
  // The upper-case spelling must be found although --apply is given no name and the program's own
  // messages call the script newcolor.in.
  folder.writeFile("NEWCOLOR.IN", asText(expectedScript(settings)));
  PtySession session(piped({"--apply"}));

  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  EXPECT_EQ(session.pipedOutput(), "TD.DRV written: 5304 bytes; cells 0F 10 09 0A, border 0A\n");
  EXPECT_EQ(session.pipedErrors(), "");
  EXPECT_EQ(session.terminalOutput(), "");
  // --apply asks nothing, so the terminal must get no bytes and keep its line settings even though
  // the session has one.
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
  EXPECT_EQ(folder.readFile("TD.DRV"), expectedPatchedDriver(syntheticDriver(), settings));
  EXPECT_EQ(folder.readFile("IBM0COLO.DRV"), syntheticDriver());
  EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "NEWCOLOR.IN", "TD.DRV"}));
}

TEST_F(PatchOptionsTest, ApplyTakesTheScriptNamedInTheFolderGiven) {
  ScratchFolder elsewhere;
  folder.writeFile("blue.in", asText(expectedScript({0x17, 0x71, 0x1E, 0x4F, 1})));
  SessionOptions options = piped({"-C", folder.path().string(), "--apply", "blue.in"});
  // The program starts in an empty folder and reaches the files through -C alone. The script's
  // bare name must therefore be looked up in the folder given, and the starting folder must still
  // be empty at the end.
  options.folder = elsewhere.path();
  PtySession session(options);

  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  EXPECT_EQ(session.pipedOutput(), "TD.DRV written: 5304 bytes; cells 17 71 1E 4F, border 01\n");
  EXPECT_EQ(folder.readFile("TD.DRV"), expectedPatchedDriver(syntheticDriver(), {0x17, 0x71, 0x1E, 0x4F, 1}));
  EXPECT_TRUE(elsewhere.fileNames().empty());
}

// One way for --apply to fail. An empty script means that no newcolor.in is written, and the test
// then leaves it out of the names it expects too.
struct ApplyFailure {
  const char* name;
  std::string script;
  std::string fault; // for the preloaded fault library; none when empty
  std::string errors;
  bool underFileSizeLimit = false; // of 2 KB, less than the driver
  friend std::ostream& operator<<(std::ostream& out, const ApplyFailure& failure) { return out << failure.name; }
};

class ApplyFailureTest : public PatchOptionsTest, public ::testing::WithParamInterface<ApplyFailure> {};

TEST_P(ApplyFailureTest, SaysWhyAndLeavesTheFilesAsTheyWere) {
  const ApplyFailure& failure = GetParam();
  if (!failure.script.empty()) {
    folder.writeFile("newcolor.in", failure.script);
  }
  SessionOptions options = piped({"--apply"});
  if (!failure.fault.empty()) {
    options = withFault(options, failure.fault);
  }
  if (failure.underFileSizeLimit) {
    // The limit counts blocks of 512 bytes, so 4 of them make 2 KB, less than the 5304 bytes of
    // the driver. The second "sh" becomes $0 and the rest "$@"; exec keeps the same process, so
    // the exit status is the program's own. This goes in front of any fault wrapper, which leaves
    // the shell itself without the preloaded library.
    options.command.insert(options.command.begin(), {"/bin/sh", "-c", R"(ulimit -f 4 && exec "$@")", "sh"});
  }
  PtySession session(options);

  // Passing the file size limit raises SIGXFSZ, which by default kills the process. The limit
  // cases therefore also check that the program turns it into an ordinary failure with exit code
  // 1.
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(1)) << session.describe();
  EXPECT_EQ(session.pipedOutput(), "");
  EXPECT_EQ(session.pipedErrors(), failure.errors);
  EXPECT_EQ(session.terminalOutput(), "");
  EXPECT_EQ(folder.readFile("TD.DRV"), Bytes(oldCopy.begin(), oldCopy.end()));
  EXPECT_EQ(folder.readFile("IBM0COLO.DRV"), syntheticDriver());
  // The order matters, as the vectors are compared element by element: newcolor.in goes last
  // because lower-case letters sort after upper-case ones.
  std::vector<std::string> names = {"DEBUG.COM", "IBM0COLO.DRV", "TD.DRV"};
  if (!failure.script.empty()) {
    names.emplace_back("newcolor.in");
  }
  EXPECT_EQ(folder.fileNames(), names) << "a temporary file left";
}

std::string defaultScript() {
  const Bytes script = expectedScript(ColorSettings{});
  return {script.begin(), script.end()};
}

// The script with a NUL needs its length spelled out, since a plain literal would end at the NUL:
// 13 characters and CR LF make 15, then L, NUL, CR and LF make 19. Control characters of a refused
// line must come out as text, ESC as \x1b and BEL as \x07, so that a script cannot drive the
// operator's terminal through an error message. The last case makes the first open of TD.DRV fail
// with EOPNOTSUPP, as a file system without unnamed temporary files does, and then meets the size
// limit.
INSTANTIATE_TEST_SUITE_P(
    Faults, ApplyFailureTest,
    ::testing::Values(
        ApplyFailure{"noScript", "", "", "colorsetup: 'newcolor.in': File not found\n"},
        ApplyFailure{"unreadableScript", defaultScript(), "read:1:EIO:newcolor.in",
                     "colorsetup: 'newcolor.in': Disk Media Error\n"},
        ApplyFailure{"refusedScript", "NIBM0COLO.DRV\r\nL\r\nNCONFIG.SYS\r\n", "",
                     "colorsetup: 'newcolor.in': line 3: \"NCONFIG.SYS\": names a file other than IBM0COLO.DRV and "
                     "TD.DRV\n"},
        ApplyFailure{"escapedLine", "NIBM0COLO.DRV\r\nL\r\nE\x1b]0;X\a\r\n", "",
                     R"(colorsetup: 'newcolor.in': line 3: "E\x1b]0;X\x07": not an address)"
                     "\n"},
        ApplyFailure{"nulInALine", std::string("NIBM0COLO.DRV\r\nL\0\r\n", 19), "",
                     R"(colorsetup: 'newcolor.in': line 2: "L\x00": this command takes nothing after it)"
                     "\n"},
        ApplyFailure{"binary", asText(expectedPatchedDriver(syntheticDriver(), ColorSettings{})), "",
                     "colorsetup: 'newcolor.in': not a script this program wrote: its first line is "
                     "not text\n"},
        ApplyFailure{"diskFull", defaultScript(), "write:1:ENOSPC:TD.DRV",
                     "colorsetup: 'TD.DRV': cannot write it: Disk full; it is as it was\n"},
        ApplyFailure{"flushFails", defaultScript(), "fsync:1:EIO:TD.DRV",
                     "colorsetup: 'TD.DRV': cannot write it: Disk Media Error; it is as it was\n"},
        ApplyFailure{"linkInFails", defaultScript(), "link:1:EIO:TD.DRV",
                     "colorsetup: 'TD.DRV': cannot write it: Disk Media Error; it is as it was\n"},
        ApplyFailure{"fileSizeLimit", defaultScript(), "",
                     "colorsetup: 'TD.DRV': cannot write it: Disk full; it is as it was\n", true},
        ApplyFailure{"fileSizeLimitWithoutUnnamedFiles", defaultScript(), "open:1:EOPNOTSUPP:TD.DRV",
                     "colorsetup: 'TD.DRV': cannot write it: Disk full; it is as it was\n", true}),
    byName);

// Once the new TD.DRV has taken the old one's place, no failure may claim
// that the old one is still there: the folder's sync fails, or another
// spelling of the name cannot be removed.
TEST_F(PatchOptionsTest, AFailureAfterTheReplaceSaysThatTDDrvWasReplaced) {
  const ColorSettings settings{0x1F, 0x70, 0x4E, 0x2A, 9};
  folder.writeFile("newcolor.in", asText(expectedScript(settings)));
  const std::pair<std::string, std::string> faults[] = {{"fsync:2:EIO:.", "Disk Media Error"},
                                                        {"unlink:1:EPERM:td.drv", "Disk Write Protect"}};
  for (const auto& [fault, failureText] : faults) {
    SCOPED_TRACE(fault);
    // Both spellings are written anew in each round, because the round before has already replaced
    // TD.DRV and the unlink fault needs a td.drv to remove.
    folder.writeFile("TD.DRV", oldCopy);
    folder.writeFile("td.drv", oldCopy);
    PtySession session(withFault(piped({"--apply"}), fault));

    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(1)) << session.describe();
    EXPECT_EQ(session.pipedOutput(), "");
    EXPECT_EQ(session.pipedErrors(),
              "colorsetup: 'TD.DRV': cannot finish writing it: " + failureText + "; it was replaced all the same\n");
    EXPECT_EQ(folder.readFile("TD.DRV"), expectedPatchedDriver(syntheticDriver(), settings));
  }
}

// A driver that is TD.DRV under another name, or another spelling of it,
// would be replaced by its patched copy: nothing is written.
TEST_F(PatchOptionsTest, ApplyRefusesADriverThatIsTDDrvItself) {
  folder.writeFile("newcolor.in", defaultScript());
  const std::filesystem::path driver = folder.path() / "IBM0COLO.DRV";
  // The pointer type picks the overloads without an error_code, so a link that cannot be made
  // throws and ends the test instead of passing unnoticed.
  const std::pair<const char*, void (*)(const std::filesystem::path&, const std::filesystem::path&)> links[] = {
      {"TD.DRV", std::filesystem::create_symlink},
      {"td.drv", std::filesystem::create_symlink},
      {"TD.DRV", std::filesystem::create_hard_link}};
  for (const auto& [target, link] : links) {
    SCOPED_TRACE(target);
    // The link can be made only where no file stands. The first round removes the driver from
    // SetUp, later ones the link of the round before; remove() takes a symbolic link itself, even
    // one whose target is gone.
    std::filesystem::remove(driver);
    folder.writeFile(target, asText(syntheticDriver()));
    link(folder.path() / target, driver);
    const std::vector<std::string> names = folder.fileNames();
    PtySession session(piped({"--apply"}));

    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(1)) << session.describe();
    EXPECT_EQ(session.pipedErrors(), "colorsetup: 'IBM0COLO.DRV': the same file as TD.DRV, so the patch would take "
                                     "the unpatched driver away; TD.DRV must be a file of its own\n");
    EXPECT_EQ(folder.readFile(target), syntheticDriver());
    EXPECT_EQ(folder.fileNames(), names);
    // Without this the TD.DRV of the first round would still be there in the second, which is
    // meant to have td.drv alone.
    std::filesystem::remove(folder.path() / target);
  }
}

// Ended by a signal while the new TD.DRV stands under a hidden name, before
// it takes the old one's place, --apply takes that name away and ends by the
// same signal.
TEST_F(PatchOptionsTest, ApplyEndedByASignalLeavesNoHiddenFile) {
  folder.writeFile("newcolor.in", defaultScript());
  const std::vector<std::string> names = folder.fileNames();
  const std::pair<std::string, int> signals[] = {
      {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGUSR1", SIGUSR1}, {"SIGALRM", SIGALRM}};
  for (const auto& [name, signal] : signals) {
    SCOPED_TRACE(name);
    // A signal name in the place of the error makes the fault library raise that signal at the
    // first close of TD.DRV. The folder needs no reset between rounds, since each must leave it as
    // it was.
    PtySession session(withFault(piped({"--apply"}), "close:1:" + name + ":TD.DRV"));

    ASSERT_EQ(session.waitForExit(), (ProcessEnd{ProcessEnd::Way::killedBySignal, signal})) << session.describe();
    EXPECT_EQ(folder.readFile("TD.DRV"), Bytes(oldCopy.begin(), oldCopy.end()));
    EXPECT_EQ(folder.fileNames(), names) << "a temporary file left";
  }
}

// The line that says what was written must reach standard output, or the
// run failed.
TEST_F(PatchOptionsTest, ApplyWithStandardOutputFullFails) {
  folder.writeFile("newcolor.in", defaultScript());
  SessionOptions options = piped({"--apply"});
  // This replaces the command that piped() built, so --apply is repeated here. The binary is
  // passed as $0, and only standard output goes to /dev/full, where writes fail with ENOSPC; the
  // errors still reach their pipe.
  options.command = {"/bin/sh", "-c", R"(exec "$0" --apply >/dev/full)", COLORSETUP_BINARY};
  PtySession session(options);

  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(1)) << session.describe();
  EXPECT_EQ(session.pipedErrors(), "colorsetup: cannot write to standard output: No space left on device\n");
}

// The colours of the file show in the mock-up at the first question, each
// split into its pair as an answer would be, and five empty answers keep them.
struct StartingFile {
  const char* name;
  const char* fileName;
  ColorSettings colors;
  // Makes the file's bytes from the colours, so one test body serves both scripts and patched
  // drivers.
  Bytes (*bytes)(const ColorSettings&);
  friend std::ostream& operator<<(std::ostream& out, const StartingFile& file) { return out << file.name; }
};

class StartingColoursTest : public PatchOptionsTest, public ::testing::WithParamInterface<StartingFile> {};

TEST_P(StartingColoursTest, ShowFirstAndAreKeptByEmptyAnswers) {
  const StartingFile& file = GetParam();
  folder.writeFile(file.fileName, asText(file.bytes(file.colors)));
  const Bytes before = *folder.readFile(file.fileName);
  SessionOptions options;
  options.folder = folder.path();
  // Larger than the program's screen, so that the border has cells of its own to show in; the last
  // one, row 27 column 84, is checked below.
  options.rows = 27;
  options.columns = 84;
  options.command.insert(options.command.end(), {"--from", file.fileName});
  PtySession session(options);
  const auto& terminal = session.terminal();
  // The low four bits are the foreground and the rest the background: 0x1F is 31, which gives 15
  // on 1.
  const auto pair = [](int attribute) { return std::pair{attribute % 16, attribute / 16}; };
  const auto shown = [&](int row, int column) {
    const ScreenCell cell = terminal.cell(row, column);
    return std::pair{cell.foreground, cell.background};
  };

  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  EXPECT_EQ(shown(1, 1), pair(file.colors.protectedCell)) << session.describe();
  EXPECT_EQ(shown(1, 76), pair(file.colors.protectedCursor));
  EXPECT_EQ(shown(7, 5), pair(file.colors.unprotectedCell));
  EXPECT_EQ(shown(8, 5), pair(file.colors.unprotectedCursor));
  EXPECT_EQ(terminal.cell(27, 84).background, file.colors.border) << "the border";

  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(file.colors));
  // In the driver case this file is TD.DRV itself: the dialogue writes a new script but must leave
  // the driver it read unpatched by it.
  EXPECT_EQ(folder.readFile(file.fileName), before);
  EXPECT_EQ(folder.readFile("IBM0COLO.DRV"), syntheticDriver());
}

TEST_F(PatchOptionsTest, FromAFileWithAColourOutOfRangeLeavesTheTerminalAlone) {
  std::string script = defaultScript();
  // Overwrites the two hexadecimal digits of one colour, at an offset that depends on the layout
  // of the default script. 0x80 is 128, the first value past the range; two digits for two keep
  // the rest in place.
  script.replace(30, 2, "80");
  folder.writeFile("old.in", script);
  SessionOptions options = piped({"--from", "old.in"});
  PtySession session(options);

  // A bad --from file ends with 2, unlike the failures of --apply, which end with 1.
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(2)) << session.describe();
  EXPECT_EQ(session.pipedErrors(),
            "colorsetup: 'old.in': the unprotected data cell colour is 128, not one from 0 to 127\n");
  EXPECT_EQ(session.terminalOutput(), "");
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
}

// Fixes the driver argument, so that the function has the signature StartingFile::bytes asks for.
Bytes patchedDriver(const ColorSettings& colors) {
  return expectedPatchedDriver(syntheticDriver(), colors);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartingColoursTest,
    ::testing::Values(StartingFile{"script", "old.in", {0x1F, 0x70, 0x4E, 0x2A, 9}, expectedScript},
                      StartingFile{"driver", "TD.DRV", {0x47, 0x5E, 0x31, 0x6F, 14}, patchedDriver}),
    byName);

} // namespace
} // namespace colorsetup
