#include "PtySession.h"
#include "ScratchFolder.h"
#include "support/dialogueTexts.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace colorsetup {
namespace {

using testing::firstQuestion;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::SessionOptions;

// A run that cannot take place on the terminal at hand says so in one line,
// with status 1, and leaves terminal and folder as they were.
void expectRefused(const SessionOptions& options, const ScratchFolder& folder) {
  PtySession session(options);
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(1)) << session.describe();
  const std::string& errors = session.pipedErrors();
  EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
  EXPECT_TRUE(errors.ends_with("\n")) << errors;
  EXPECT_NE(errors.find_first_not_of(" \n"), std::string::npos) << errors; // says something
  EXPECT_EQ(session.pipedOutput(), "");
  EXPECT_EQ(session.terminalOutput(), "");
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
  EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV"}));
}

// A description compiled by tic into a database of its own: xterm-256color
// with the cursor shown by `cnorm`.
class CraftedTerminfo {
public:
  explicit CraftedTerminfo(const std::string& cnorm) {
    folder_.writeFile("crafted.src",
                      "crafted|xterm-256color with a crafted cnorm,\n\tcnorm=" + cnorm + ",\n\tuse=xterm-256color,\n");
    const std::string compile =
        "tic -x -o '" + database().string() + "' '" + (folder_.path() / "crafted.src").string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(compile.c_str()), 0) << compile; // NOLINT(cert-env33-c): the test's own command
  }

  [[nodiscard]] std::filesystem::path database() const { return folder_.path() / "terminfo"; }

private:
  ScratchFolder folder_;
};

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

SessionOptions refusalOptions(const ScratchFolder& folder) {
  SessionOptions options;
  options.folder = folder.path();
  options.errorsToTerminal = false;
  return options;
}

TEST(TerminalRequirementTest, RefusesToRunWithoutATerminal) {
  ScratchFolder folder;
  folder.addPrerequisites();
  for (const auto& [inputIsTerminal, outputIsTerminal] : {std::pair{false, true}, {true, false}, {false, false}}) {
    SCOPED_TRACE(::testing::Message() << "input " << (inputIsTerminal ? "terminal" : "pipe") << ", output "
                                      << (outputIsTerminal ? "terminal" : "pipe"));
    SessionOptions options = refusalOptions(folder);
    options.inputIsTerminal = inputIsTerminal;
    options.outputIsTerminal = outputIsTerminal;
    expectRefused(options, folder);
  }
}

TEST(TerminalRequirementTest, RefusesATerminalWithoutCursorAddressingOrColours) {
  ScratchFolder folder;
  folder.addPrerequisites();
  for (const std::optional<std::string>& term :
       {std::optional<std::string>("dumb"), {"vt100"}, {"no-such-terminal"}, {std::nullopt}}) {
    SCOPED_TRACE("TERM " + term.value_or("unset"));
    SessionOptions options = refusalOptions(folder);
    options.term = term;
    expectRefused(options, folder);
  }
}

// A TERM longer than any terminal's name is refused as such, not as a
// database that cannot be found.
TEST(TerminalRequirementTest, RefusesATermValueLongerThanAnyName) {
  ScratchFolder folder;
  folder.addPrerequisites();
  SessionOptions options = refusalOptions(folder);
  options.term = std::string(5000, 'x');
  expectRefused(options, folder);
  PtySession session(options);
  session.waitForExit();
  EXPECT_EQ(session.pipedErrors(),
            "colorsetup: the TERM value is not usable: 5000 bytes, more than a terminal's name can have\n");
}

// Line settings that cannot be changed would leave the dialogue echoing
// every key: the run is refused with the terminal as it was.
TEST(TerminalRequirementTest, RefusesATerminalWhoseLineSettingsCannotBeChanged) {
  ScratchFolder folder;
  folder.addPrerequisites();
  SessionOptions options = refusalOptions(folder);
  options.environment = {std::string("LD_PRELOAD=") + COLORSETUP_FAULT_PRELOAD, "COLORSETUP_FAULT=tcsetattr:1:EIO"};
  expectRefused(options, folder);
  PtySession session(options);
  session.waitForExit();
  EXPECT_EQ(session.pipedErrors(), "colorsetup: the terminal's line settings cannot be changed\n");
}

// A terminal type is shown with what could drive the terminal escaped: no
// title set, no clipboard written, no control sequence started.
TEST(TerminalRequirementTest, ShowsAHostileTerminalTypeEscaped) {
  ScratchFolder folder;
  folder.addPrerequisites();
  for (const auto& [term, shown] : {std::pair<std::string, std::string>{"x\x1b]0;PWNED\a", R"(x\x1b]0;PWNED\x07)"},
                                    {"\x1b]52;c;UFdORUQ=\x1b\\", R"(\x1b]52;c;UFdORUQ=\x1b\\)"},
                                    {"\xc2\x9b"
                                     "2J\x9b"
                                     "2J",
                                     R"(\xc2\x9b2J\x9b2J)"}}) {
    SCOPED_TRACE(::testing::PrintToString(term));
    SessionOptions options = refusalOptions(folder);
    options.term = term;
    PtySession session(options);
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(1)) << session.describe();
    const std::string& errors = session.pipedErrors();
    EXPECT_NE(errors.find("\"" + shown + "\""), std::string::npos) << errors;
    EXPECT_EQ(std::ranges::count_if(errors, [](char c) { return c == '\x1b' || c == '\a' || c == '\x9b'; }), 0)
        << errors;
    EXPECT_EQ(session.terminalOutput(), "");
  }
}

// Capability strings longer than any real terminal needs are refused when
// the terminal is taken, before anything is sent; up to the bound they are
// used, and the cursor is still shown again at the end.
TEST(TerminalRequirementTest, RefusesOverlongCapabilityStrings) {
  ScratchFolder folder;
  folder.addPrerequisites();
  const std::string cursorShown = "\\E[?25h";
  const std::string reset = "\\E[m"; // three bytes once compiled
  for (const auto& [cnorm, length] : {std::pair{cursorShown + repeated(reset, 83), 255},
                                      {cursorShown + repeated(reset, 84), 258},
                                      {repeated("A", 12000), 12000}}) {
    SCOPED_TRACE(length);
    const CraftedTerminfo crafted(cnorm);
    SessionOptions options = refusalOptions(folder);
    options.term = "crafted";
    options.environment = {"TERMINFO=" + crafted.database().string()};
    if (length <= 256) {
      PtySession session(options);
      ASSERT_TRUE(session.waitForText(firstQuestion)) << session.describe();
      session.sendSignal(SIGTERM);
      ASSERT_EQ(session.waitForExit(), (ProcessEnd{ProcessEnd::Way::killedBySignal, SIGTERM})) << session.describe();
      EXPECT_TRUE(session.terminal().cursorVisible());
      continue;
    }
    expectRefused(options, folder);
    PtySession session(options);
    session.waitForExit();
    EXPECT_NE(session.pipedErrors().find("cnorm of " + std::to_string(length) + " bytes"), std::string::npos)
        << session.pipedErrors();
  }
}

} // namespace
} // namespace colorsetup
