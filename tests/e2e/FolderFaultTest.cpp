#include "Dialogue.h"
#include "PtySession.h"
#include "RunEnding.h"
#include "ScratchFolder.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedScript.h"
#include "support/caseName.h"
#include "support/dialogueTexts.h"
#include "support/rowText.h"
#include "support/sorted.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace colorsetup {
namespace {

using testing::asText;
using testing::byName;
using testing::confirmationPrompt;
using testing::continueOrQuitShown;
using testing::debuggerPrompt;
using testing::firstQuestion;
namespace fs = std::filesystem;

using testing::acceptDefaults;
using testing::expectedScript;
using testing::expectFailureReport;
using testing::expectFinishReport;
using testing::expectOrdinaryEnding;
using testing::oldScript;
using testing::PtySession;
using testing::ScratchFolder;
using testing::sessionIn;
using testing::SessionOptions;
using testing::sorted;
using testing::waitForPrompt;

// Answers the five questions with empty lines and stops at the confirmation.
bool reachConfirmation(PtySession& session) {
  for (int question = 0; question < 5; ++question) {
    if (!waitForPrompt(session)) {
      return false;
    }
    session.type("\r");
    if (!session.waitForResponse()) {
      return false;
    }
  }
  return waitForPrompt(session, confirmationPrompt);
}

void setMode(const fs::path& folder, mode_t mode) {
  ASSERT_EQ(::chmod(folder.c_str(), mode), 0) << folder;
}

// Folder permissions do not bind root: as root, the program runs as the user
// nobody instead, from a copy that nobody can reach, in a folder nobody owns.
class OrdinaryUser {
public:
  static constexpr uid_t nobody = 65534;
  static constexpr const char* setpriv = "/usr/bin/setpriv";

  explicit OrdinaryUser(const ScratchFolder& folder) {
    if (::geteuid() != 0) {
      command_ = {COLORSETUP_BINARY};
      return;
    }
    if (!fs::exists(setpriv)) {
      return;
    }
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      giveToNobody(entry.path());
    }
    giveToNobody(folder.path());
    const fs::path copy = program_.path() / "colorsetup";
    fs::copy_file(COLORSETUP_BINARY, copy);
    fs::permissions(program_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    command_ = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", copy.string()};
  }

  [[nodiscard]] bool available() const { return !command_.empty(); }
  [[nodiscard]] const std::vector<std::string>& command() const { return command_; }

private:
  static void giveToNobody(const fs::path& path) { ASSERT_EQ(::lchown(path.c_str(), nobody, nobody), 0) << path; }

  ScratchFolder program_;
  std::vector<std::string> command_;
};

class FolderFaultTest : public ::testing::Test {
protected:
  [[nodiscard]] SessionOptions options() const { return sessionIn(folder.path()); }

  [[nodiscard]] SessionOptions optionsAs(const OrdinaryUser& user) const {
    SessionOptions options = this->options();
    options.command = user.command();
    return options;
  }

  ScratchFolder folder;
};

// What happens to the working directory while the program waits at the
// confirmation, and the report that the answer "y" then brings.
struct FolderChange {
  const char* name;
  void (*apply)(const fs::path& folder);
  const char* report;

  friend std::ostream& operator<<(std::ostream& out, const FolderChange& change) { return out << change.name; }
};

constexpr std::array<FolderChange, 4> folderChanges = {{
    {"removed", [](const fs::path& folder) { fs::remove_all(folder); }, "Disk Media Error in line 1110"},
    {"noAccess", [](const fs::path& folder) { setMode(folder, 0); }, "Disk Write Protect in line 1110"},
    {"readOnly", [](const fs::path& folder) { setMode(folder, 0500); }, "Disk Write Protect in line 1110"},
    // The new file can be written, but not the folder listed for other
    // spellings of its name: that must fail before the old file is replaced.
    {"unlistable", [](const fs::path& folder) { setMode(folder, 0300); }, "Disk Write Protect in line 1400"},
}};

class FolderChangeTest : public FolderFaultTest, public ::testing::WithParamInterface<FolderChange> {};

TEST_P(FolderChangeTest, AtTheConfirmationEndsWithTheReportOfTheStepThatFailed) {
  folder.addPrerequisites();
  folder.writeFile("newcolor.in", asText(oldScript()));
  const OrdinaryUser user(folder);
  if (!user.available()) {
    GTEST_SKIP() << "running as root without " << OrdinaryUser::setpriv << " to run the program as another user";
  }
  PtySession session(optionsAs(user));
  ASSERT_TRUE(reachConfirmation(session)) << session.describe();

  GetParam().apply(folder.path());
  session.type("y\r");
  expectOrdinaryEnding(session);
  expectFailureReport(session, GetParam().report);

  if (fs::exists(folder.path())) {
    setMode(folder.path(), 0700);
    EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "newcolor.in"}));
    EXPECT_EQ(folder.readFile("newcolor.in"), oldScript());
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, FolderChangeTest, ::testing::ValuesIn(folderChanges), byName);

// The files can no longer be tested there: the check asks for them as for
// missing ones, until the operator quits.
TEST_F(FolderFaultTest, RemovedWhileTheCheckAsksKeepsTheCheckAsking) {
  folder.writeFile("IBM0COLO.DRV");
  PtySession session(options());
  ASSERT_TRUE(waitForPrompt(session, debuggerPrompt)) << session.describe();

  fs::remove_all(folder.path());
  session.type("\r");
  ASSERT_TRUE(session.waitForResponse()) << session.describe();
  ASSERT_TRUE(waitForPrompt(session, debuggerPrompt)) << session.describe();
  EXPECT_EQ(session.terminal().cursor(), (ScreenPosition{2, 69}));
  session.type("\r");
  ASSERT_TRUE(session.waitForResponse()) << session.describe();
  ASSERT_TRUE(waitForPrompt(session, continueOrQuitShown)) << session.describe();
  EXPECT_EQ(session.terminal().cursor().row, 3);
  session.type("q\r");
  expectOrdinaryEnding(session);
}

TEST_F(FolderFaultTest, UnreadableWhileTheCheckAsksIsAskedForUntilItIsReadableAgain) {
  folder.writeFile("IBM0COLO.DRV");
  const OrdinaryUser user(folder);
  if (!user.available()) {
    GTEST_SKIP() << "running as root without " << OrdinaryUser::setpriv << " to run the program as another user";
  }
  PtySession session(optionsAs(user));
  ASSERT_TRUE(waitForPrompt(session, debuggerPrompt)) << session.describe();

  // The debugger is there now, but the folder cannot be looked into.
  folder.writeFile("DEBUG.COM");
  setMode(folder.path(), 0);
  session.type("\r");
  ASSERT_TRUE(session.waitForResponse()) << session.describe();
  ASSERT_TRUE(waitForPrompt(session, debuggerPrompt)) << session.describe();
  EXPECT_EQ(session.terminal().cursor(), (ScreenPosition{2, 69}));

  setMode(folder.path(), 0700);
  session.type("\r");
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
}

// The folder is found when the file is created.
TEST_F(FolderFaultTest, ScriptNameTakenByAFolderEndsWithTheReportAndKeepsTheFolder) {
  folder.addPrerequisites();
  fs::create_directory(folder.path() / "newcolor.in");
  folder.writeFile("newcolor.in/inside", "kept");
  PtySession session(options());
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  expectFailureReport(session, "Disk Media Error in line 1110");
  EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "newcolor.in"}));
  EXPECT_EQ(folder.readFile("newcolor.in/inside"), std::vector<std::uint8_t>({'k', 'e', 'p', 't'}));
}

// The two files open by their names, so the check needs no listing; the
// script needs one to find other spellings of its name, and fails before it
// has changed anything.
TEST_F(FolderFaultTest, EnteredButNotListedPassesTheCheckByTheNamesAsSpelled) {
  folder.writeFile("debug.com");
  folder.writeFile("ibm0colo.drv");
  folder.writeFile("newcolor.in", asText(oldScript()));
  const OrdinaryUser user(folder);
  if (!user.available()) {
    GTEST_SKIP() << "running as root without " << OrdinaryUser::setpriv << " to run the program as another user";
  }
  setMode(folder.path(), 0300);
  PtySession session(optionsAs(user));
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  expectFailureReport(session, "Disk Write Protect in line 1400");
  setMode(folder.path(), 0700);
  EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"debug.com", "ibm0colo.drv", "newcolor.in"}));
  EXPECT_EQ(folder.readFile("newcolor.in"), oldScript());
}

// A symbolic link under the script's name, in any spelling: the script takes
// its place, and what it pointed to stays as it was.
struct LinkCase {
  const char* name;
  const char* link;
  const char* target;

  friend std::ostream& operator<<(std::ostream& out, const LinkCase& linkCase) { return out << linkCase.name; }
};

class ScriptNameLinkTest : public FolderFaultTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ScriptNameLinkTest, IsReplacedAndNeverFollowed) {
  folder.addPrerequisites();
  folder.writeFile("target.txt", "not mine");
  fs::create_directory(folder.path() / "target");
  folder.writeFile("target/inside", "kept");
  fs::create_symlink(GetParam().target, folder.path() / GetParam().link);
  PtySession session(options());
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);

  expectFinishReport(session);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.path() / "newcolor.in")));
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
  EXPECT_EQ(folder.fileNames(), sorted({"DEBUG.COM", "IBM0COLO.DRV", "newcolor.in", "target", "target.txt"}));
  EXPECT_EQ(folder.readFile("target.txt"), std::vector<std::uint8_t>({'n', 'o', 't', ' ', 'm', 'i', 'n', 'e'}));
  EXPECT_EQ(folder.readFile("target/inside"), std::vector<std::uint8_t>({'k', 'e', 'p', 't'}));
}

INSTANTIATE_TEST_SUITE_P(Links, ScriptNameLinkTest,
                         ::testing::Values(LinkCase{"toAFile", "newcolor.in", "target.txt"},
                                           LinkCase{"toAFolder", "newcolor.in", "target"},
                                           LinkCase{"dangling", "newcolor.in", "gone.txt"},
                                           LinkCase{"otherSpellingToAFile", "NEWCOLOR.IN", "target.txt"}),
                         byName);

} // namespace
} // namespace colorsetup
