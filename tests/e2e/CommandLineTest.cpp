/*
 * Checks what the command line does to a run, in two ways. A table of runs that print something
 * and end is compared by exit status, output and errors, with both streams on pipes so that a byte
 * sent to the terminal itself would be noticed. Two further tests let the dialogue open and look
 * at the effect of an option there: the folder the script lands in, and the kind of colours the
 * terminal receives.
 */
#include "Dialogue.h"
#include "PtySession.h"
#include "RunEnding.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedScript.h"
#include "support/caseName.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

using testing::acceptDefaults;
using testing::caseIdentifier;
using testing::expectedScript;
using testing::expectOrdinaryEnding;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::SessionOptions;

// Ends the message when the arguments themselves are refused. A file that --from or --apply cannot
// use is reported without it.
constexpr std::string_view tryHelp = "Try 'colorsetup --help'.\n";

struct Case {
  std::vector<std::string> arguments;
  // 0 when the text asked for was printed, 2 when the arguments or the file given to --from are
  // refused, 1 when --apply finds no script.
  int exitStatus;
  // What standard output starts with, and standard error is.
  std::string outputStart;
  std::string errors;

  // GoogleTest prints the parameter of a failed case through this. The brackets show where an
  // argument begins and ends.
  friend std::ostream& operator<<(std::ostream& out, const Case& c) {
    for (const std::string& argument : c.arguments) {
      out << " [" << argument << "]";
    }
    return out;
  }
};

// Run in a folder that holds the two files and a file "plain" that is no
// folder.
std::vector<Case> cases() {
  // Help is answered even beside a folder that does not exist, so it comes before the folder is
  // looked at. Control bytes in an argument must come back as visible text: the byte 1b as the
  // four characters \x1b, and \a as \x07. Those expectations are raw strings, where a backslash is
  // an ordinary character, so their line end has to be a separate ordinary literal.
  return {
      {{"--help"}, 0, "Usage: colorsetup [OPTION]...\n", ""},
      {{"-h", "-C", "nowhere"}, 0, "Usage: colorsetup [OPTION]...\n", ""},
      {{"--version"}, 0, "colorsetup " COLORSETUP_VERSION "\n", ""},
      {{"-x"}, 2, "", "colorsetup: invalid option -- 'x'\n" + std::string(tryHelp)},
      {{"--colour-mode=16"}, 2, "", "colorsetup: unrecognized option '--colour-mode=16'\n" + std::string(tryHelp)},
      {{"DEBUG.COM"}, 2, "", "colorsetup: extra operand 'DEBUG.COM'\n" + std::string(tryHelp)},
      {{"--color-mode=88"},
       2,
       "",
       "colorsetup: invalid color mode '88': use auto, 24bit, 256, 16 or 8\n" + std::string(tryHelp)},
      {{"-C", "nowhere"}, 2, "", "colorsetup: 'nowhere': No such file or directory\n" + std::string(tryHelp)},
      {{"--directory=plain"}, 2, "", "colorsetup: 'plain': Not a directory\n" + std::string(tryHelp)},
      {{"-C", "x\x1b]0;PWNED\a"},
       2,
       "",
       R"(colorsetup: 'x\x1b]0;PWNED\x07': No such file or directory)"
       "\n" +
           std::string(tryHelp)},
      {{"x\x1b]52;c;cHdu\a"},
       2,
       "",
       R"(colorsetup: extra operand 'x\x1b]52;c;cHdu\x07')"
       "\n" +
           std::string(tryHelp)},
      {{"--from", "plain"},
       2,
       "",
       "colorsetup: 'plain': neither a patch script written by colorsetup nor a driver patched by one\n"},
      {{"--from=nothere"}, 2, "", "colorsetup: 'nothere': File not found\n"},
      {{"--apply", "--from", "plain"},
       2,
       "",
       "colorsetup: --from has no use with --apply, which opens no dialogue\n" + std::string(tryHelp)},
      {{"--apply", "--color-mode=256"},
       2,
       "",
       "colorsetup: --color-mode has no use with --apply, which opens no dialogue\n" + std::string(tryHelp)},
      {{"--apply"}, 1, "", "colorsetup: 'newcolor.in': File not found\n"},
      {{"--apply="},
       2,
       "",
       "colorsetup: option '--apply' takes the name of a patch script, not an empty one\n" + std::string(tryHelp)},
      {{"--from="},
       2,
       "",
       "colorsetup: option '--from' requires a file name, not an empty one\n" + std::string(tryHelp)},
  };
}

// GoogleTest puts the prefix "Table/" before this suite's name, so the plain tests named
// CommandLineTest below are a suite of their own and do not use this class.
class CommandLineTest : public ::testing::TestWithParam<Case> {};

// Whatever only prints, prints to its pipes and leaves the terminal alone:
// not a byte written to it, its line settings untouched, no file made.
TEST_P(CommandLineTest, AnswersWithoutTouchingTheTerminal) {
  const Case& c = GetParam();
  ScratchFolder folder;
  folder.addPrerequisites();
  // Serves the cases that name a file where a folder or a patch script is wanted.
  folder.writeFile("plain");
  SessionOptions options;
  options.folder = folder.path();
  // Added at the end, because the command already starts with the program to run.
  options.command.insert(options.command.end(), c.arguments.begin(), c.arguments.end());
  options.outputIsTerminal = false;
  options.errorsToTerminal = false;
  PtySession session(options);

  // The pipes are compared after the exit, when nothing more can be written to them.
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(c.exitStatus)) << session.describe();
  EXPECT_TRUE(session.pipedOutput().starts_with(c.outputStart)) << session.pipedOutput();
  // Each string starts with an empty one, so the check above passes for any output when none is
  // expected. This one then demands that there be none.
  EXPECT_EQ(session.pipedOutput().empty(), c.outputStart.empty()) << session.pipedOutput();
  EXPECT_EQ(session.pipedErrors(), c.errors);
  EXPECT_EQ(session.terminalOutput(), "");
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
  // The whole list is compared, so a newcolor.in or TD.DRV left behind fails the case.
  EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "plain"}));
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& c) {
                           // "--apply=" is a case apart from "--apply".
                           std::string arguments;
                           for (const std::string& argument : c.param.arguments) {
                             for (const char character : argument) {
                               // Test names must differ and may hold letters, digits and
                               // underscores. "--apply=" is spelled "--apply equals " here, while
                               // "--apply" gains no word.
                               arguments += character == '=' ? std::string(" equals ") : std::string(1, character);
                             }
                             arguments += ' ';
                           }
                           return caseIdentifier(arguments);
                         });

// Started elsewhere, the run finds the two files in the folder given and
// writes the script there.
TEST(CommandLineTest, WorksInTheFolderGiven) {
  // The program starts in the second folder, which stays empty, so the files can be found through
  // -C alone.
  ScratchFolder files;
  files.addPrerequisites();
  ScratchFolder elsewhere;
  SessionOptions options;
  options.folder = elsewhere.path();
  options.command.insert(options.command.end(), {"-C", files.path().string()});
  PtySession session(options);

  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  EXPECT_EQ(files.readFile("newcolor.in"), expectedScript(ColorSettings{}));
  // Shows that nothing was written where the run was started.
  EXPECT_TRUE(elsewhere.fileNames().empty());
}

// The mode asked for wins over what the terminal's description says.
TEST(CommandLineTest, DrawsInTheColourModeAskedFor) {
  using Kind = testing::ReceivedColor::Kind;
  struct ModeCase {
    const char* term;
    const char* argument;
    Kind kind;
    // Together with the next field a half-open range: 256 and 16 admit the indexes 16 to 255, so
    // one of the first sixteen colours fails the 256 colour case. For rgb neither is read.
    std::uint32_t indexesBelow; // for palette indexes
    std::uint32_t indexesFrom;
  };
  // Each row asks for a mode other than the one its terminal description suggests, some richer and
  // some poorer, so a run that ignored the option would fail.
  const ModeCase modes[] = {
      {"xterm-256color", "--color-mode=24bit", Kind::rgb, 0, 0},
      {"xterm", "--color-mode=256", Kind::index, 256, 16},
      {"xterm-256color", "--color-mode=16", Kind::index, 16, 0},
      {"xterm-direct", "--color-mode=8", Kind::index, 8, 0},
  };
  for (const ModeCase& mode : modes) {
    ScratchFolder folder;
    folder.addPrerequisites();
    SessionOptions options;
    options.folder = folder.path();
    options.term = mode.term;
    options.command.emplace_back(mode.argument);
    // Declared after the folder, so it is destroyed first at the end of each round, while the
    // folder still exists.
    PtySession session(options);
    ASSERT_TRUE(testing::waitForPrompt(session)) << mode.argument << "\n" << session.describe();
    // Takes the colours in the form in which the program sent them, since different forms can look
    // the same once displayed.
    const auto colours = session.terminal().receivedColors(1, 1);
    for (const testing::ReceivedColor& colour : {colours.foreground, colours.background}) {
      // A mismatch does not stop the loop, so the message names the mode it belongs to.
      EXPECT_EQ(colour.kind, mode.kind) << mode.term << " " << mode.argument << ": " << colour;
      if (mode.kind == Kind::index) {
        EXPECT_TRUE(colour.value >= mode.indexesFrom && colour.value < mode.indexesBelow)
            << mode.term << " " << mode.argument << ": " << colour;
      }
    }
  }
}

} // namespace
} // namespace colorsetup
