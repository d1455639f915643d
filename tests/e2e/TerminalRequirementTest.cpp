#include "PtySession.h"
#include "ScratchFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace colorsetup {
namespace {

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

} // namespace
} // namespace colorsetup
