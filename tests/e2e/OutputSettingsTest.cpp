#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "support/dialogueTexts.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>

namespace colorsetup {
namespace {

using testing::differences;
using testing::firstQuestion;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::SessionOptions;
using testing::waitForPrompt;

struct SettledRun {
  explicit SettledRun(std::optional<tcflag_t> outputSettings) {
    folder.addPrerequisites();
    SessionOptions options;
    options.folder = folder.path();
    options.outputSettings = outputSettings;
    session.emplace(options);
  }
  ScratchFolder folder;
  std::optional<PtySession> session;
};

// The program moves the cursor down with a line feed where the output
// settings say what one does: as CR LF (the usual), as it is without output
// processing, or as it is with processing but no CR added. Whatever they
// are, every prompt shows what it shows under the usual settings, through
// the messages that scroll and the answers below them.
TEST(OutputSettingsTest, EveryPromptShowsTheSameWhateverALineFeedBecomes) {
  for (const tcflag_t settings : {tcflag_t{0}, tcflag_t{OPOST}, tcflag_t{OPOST | ONLCR | ONLRET}}) {
    SCOPED_TRACE("c_oflag " + std::to_string(settings));
    SettledRun usual(std::nullopt);
    SettledRun other(settings);
    // A terminal that has heard nothing yet shows a visible cursor on a blank
    // row, which passes for a prompt: the first wait must see the question.
    ASSERT_TRUE(waitForPrompt(*usual.session, firstQuestion)) << usual.session->describe();
    ASSERT_TRUE(waitForPrompt(*other.session, firstQuestion)) << other.session->describe();
    for (const std::string_view answer : {"1,2", "1,2", "1,2", "1,2", "1,2", "", "", "", "", "", "y"}) {
      SCOPED_TRACE("before the answer \"" + std::string(answer) + "\"");
      ASSERT_TRUE(waitForPrompt(*usual.session)) << usual.session->describe();
      ASSERT_TRUE(waitForPrompt(*other.session)) << other.session->describe();
      EXPECT_EQ(differences(usual.session->terminal(), other.session->terminal(), screenRows), "")
          << other.session->describe();
      usual.session->type(std::string(answer) + "\r");
      other.session->type(std::string(answer) + "\r");
      // Until the program answers, the old prompt still passes for the next.
      ASSERT_TRUE(usual.session->waitForResponse()) << usual.session->describe();
      ASSERT_TRUE(other.session->waitForResponse()) << other.session->describe();
    }
    ASSERT_EQ(other.session->waitForExit(), ProcessEnd::exitedWith(0)) << other.session->describe();
    ASSERT_EQ(usual.session->waitForExit(), ProcessEnd::exitedWith(0)) << usual.session->describe();
    EXPECT_EQ(other.folder.readFile("newcolor.in"), usual.folder.readFile("newcolor.in"));
  }
}

} // namespace
} // namespace colorsetup
