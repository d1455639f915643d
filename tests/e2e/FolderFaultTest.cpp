/*
 * Drives the program through a pseudo-terminal in a scratch folder that is removed, locked, made
 * unlistable or seeded with a folder or link under the script's name, then checks the screen, the
 * ending and the files left behind. A test fills the folder first and, where permissions matter,
 * builds an OrdinaryUser, whose command goes into the session options. The mode is tightened
 * before the session starts or while it waits at a prompt, depending on which step is to fail. It
 * goes back to 0700 before the folder is listed or read, since the test itself may be bound by it.
 */
#include "Dialogue.h"
#include "PtySession.h"
#include "RunEnding.h"
#include "ScratchFolder.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedDriver.h"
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
using testing::expectedPatchedDriver;
using testing::expectedScript;
using testing::expectFailureReport;
using testing::expectFinishReport;
using testing::expectOrdinaryEnding;
using testing::oldScript;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::sessionIn;
using testing::SessionOptions;
using testing::sorted;
using testing::syntheticDriver;
using testing::waitForPrompt;

// Answers the five questions with empty lines and stops at the confirmation.
bool reachConfirmation(PtySession& session) {
  // A wait that fails ends the walk with false, so the caller's ASSERT_TRUE can print
  // session.describe() for the screen where it got stuck. The fifth empty line leads to a
  // different prompt text, which is why the last wait names it.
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

// ASSERT_EQ returns from the function it stands in, so a failed chmod is recorded here but the
// calling test runs on.
void setMode(const fs::path& folder, mode_t mode) {
  ASSERT_EQ(::chmod(folder.c_str(), mode), 0) << folder;
}

// Folder permissions do not bind root: as root, the program runs as the user
// nobody instead, from a copy that nobody can reach, in a folder nobody owns.
class OrdinaryUser {
public:
  // The setpriv arguments in the constructor spell this number out again as text; the two have to
  // change together, or the files would belong to one user and the program run as another.
  static constexpr uid_t nobody = 65534;
  static constexpr const char* setpriv = "/usr/bin/setpriv";

  // Build this after the folder has been filled: ownership is handed over once, for the entries
  // directly in the folder, and a file written later stays with the user running the test.
  explicit OrdinaryUser(const ScratchFolder& folder) {
    // Any user but root is already bound by the folder's mode, so the binary runs in place and
    // nothing changes owner.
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
    // The other user needs read and search rights on the folder that holds the copy, or setpriv
    // could not start it from there.
    fs::permissions(program_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    // User and group are both switched and the supplementary groups dropped, so no group
    // membership of root's can still open the folder under test.
    command_ = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", copy.string()};
  }

  // An empty command marks the one case that cannot be tested, root without setpriv; the tests
  // skip on it before they start a session.
  [[nodiscard]] bool available() const { return !command_.empty(); }
  [[nodiscard]] const std::vector<std::string>& command() const { return command_; }

private:
  // A function of its own because ASSERT_EQ returns without a value, which a constructor does not
  // allow. lchown changes a symbolic link itself and not the file it points to.
  static void giveToNobody(const fs::path& path) { ASSERT_EQ(::lchown(path.c_str(), nobody, nobody), 0) << path; }

  // Holds the copy that command_ names. The tests declare the user before the session, so the
  // session is destroyed first and the copy's folder is still there while the program runs.
  ScratchFolder program_;
  std::vector<std::string> command_;
};

class FolderFaultTest : public ::testing::Test {
protected:
  [[nodiscard]] SessionOptions options() const { return sessionIn(folder.path()); }

  // The whole command is replaced, so program arguments must be appended afterwards. The local
  // variable hides the method of the same name, hence the call through this.
  [[nodiscard]] SessionOptions optionsAs(const OrdinaryUser& user) const {
    SessionOptions options = this->options();
    options.command = user.command();
    return options;
  }

  // gtest builds a new fixture for each test, so a folder that one test removes or locks is not
  // seen by the next.
  ScratchFolder folder;
};

// What happens to the working directory while the program waits at the
// confirmation, and the report that the answer "y" then brings.
struct FolderChange {
  const char* name;
  // A plain function pointer keeps the struct usable in a constexpr array; the lambdas below
  // capture nothing and so convert to it.
  void (*apply)(const fs::path& folder);
  const char* report;

  // gtest prints parameters through this operator, so a failure names the change instead of
  // dumping the struct's bytes.
  friend std::ostream& operator<<(std::ostream& out, const FolderChange& change) { return out << change.name; }
};

// Mode 0 takes away even the right to enter the folder. Mode 0500 leaves the owner listing and
// entering but no writing, so a file can be neither created nor removed there. Both are expected
// to bring the same report, while a removed folder brings another.
constexpr std::array<FolderChange, 3> folderChanges = {{
    {"removed", [](const fs::path& folder) { fs::remove_all(folder); }, "Disk Media Error in line 1110"},
    {"noAccess", [](const fs::path& folder) { setMode(folder, 0); }, "Disk Write Protect in line 1110"},
    {"readOnly", [](const fs::path& folder) { setMode(folder, 0500); }, "Disk Write Protect in line 1110"},
}};

class FolderChangeTest : public FolderFaultTest, public ::testing::WithParamInterface<FolderChange> {};

TEST_P(FolderChangeTest, AtTheConfirmationEndsWithTheReportOfTheStepThatFailed) {
  folder.addPrerequisites();
  folder.writeFile("newcolor.in", asText(oldScript()));
  // Made after the old script is written, so that the script belongs to the user the program runs
  // as and the folder's mode alone stands in the way.
  const OrdinaryUser user(folder);
  if (!user.available()) {
    GTEST_SKIP() << "running as root without " << OrdinaryUser::setpriv << " to run the program as another user";
  }
  PtySession session(optionsAs(user));
  ASSERT_TRUE(reachConfirmation(session)) << session.describe();

  // By now the file check and the questions are behind the program, so the change can only hit the
  // steps that follow the answer "y".
  GetParam().apply(folder.path());
  session.type("y\r");
  expectOrdinaryEnding(session);
  expectFailureReport(session, GetParam().report);

  // Tells the removed folder from the locked ones: asking whether the folder exists needs rights
  // on its parent only, so this is true even at mode 0. With the mode restored, the old script
  // must still be there with its old bytes.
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
  // DEBUG.COM is left out on purpose, so the check stops and asks for the debugger.
  folder.writeFile("IBM0COLO.DRV");
  // No OrdinaryUser is needed, because a removed folder is gone for root as well.
  PtySession session(options());
  ASSERT_TRUE(waitForPrompt(session, debuggerPrompt)) << session.describe();

  fs::remove_all(folder.path());
  session.type("\r");
  // The same prompt is expected again, so the answer to the key is awaited first; the prompt
  // already on the screen would otherwise satisfy the next wait.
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

// The debugger prompt comes up for two different reasons: first DEBUG.COM is missing, then it is
// present behind a folder of mode 0. Only after the return to 0700 does the same Enter lead on to
// the first question.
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
  // The file has to be written before this, since mode 0 would also keep an ordinary user running
  // the test from creating it.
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
  // Both required files are present, so the run gets past the check and through the questions
  // before it meets the folder.
  folder.addPrerequisites();
  fs::create_directory(folder.path() / "newcolor.in");
  // A file inside makes the folder non-empty, so a plain rmdir could not take it away, and its
  // content shows at the end that nothing was touched.
  folder.writeFile("newcolor.in/inside", "kept");
  PtySession session(options());
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  expectFailureReport(session, "Disk Media Error in line 1110");
  EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "newcolor.in"}));
  EXPECT_EQ(folder.readFile("newcolor.in/inside"), std::vector<std::uint8_t>({'k', 'e', 'p', 't'}));
}

// A folder that can be entered but not listed: each file is asked for by its
// plain spellings, so the two files in capitals pass the check and the old
// script goes, in whichever of those spellings it stood.
class UnlistableFolderTest : public FolderFaultTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnlistableFolderTest, PassesTheCheckAndReplacesTheOldScript) {
  folder.addPrerequisites();
  folder.writeFile(GetParam(), asText(oldScript()));
  const OrdinaryUser user(folder);
  if (!user.available()) {
    GTEST_SKIP() << "running as root without " << OrdinaryUser::setpriv << " to run the program as another user";
  }
  // For the owner 0311 means write and search without read: files can be opened, created and
  // removed by name, but the names cannot be listed.
  setMode(folder.path(), 0311);
  PtySession session(optionsAs(user));
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  expectFinishReport(session);

  // Listing the names needs the read right again. In the NEWCOLOR.IN case the single small-letter
  // name below also proves that the capital spelling was removed.
  setMode(folder.path(), 0700);
  EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "newcolor.in"}));
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
}

INSTANTIATE_TEST_SUITE_P(OldScripts, UnlistableFolderTest, ::testing::Values("newcolor.in", "NEWCOLOR.IN"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           // gtest takes only letters, digits and underscores in a case name, so a
                           // file name with a dot cannot serve as it is.
                           return testing::caseIdentifier(param.param);
                         });

// --apply in such a folder: the script and the driver in capitals are found
// and the old copy goes; a driver in a spelling that cannot be asked for is
// reported as not found there, and nothing is written.
TEST_F(FolderFaultTest, UnlistableFolderServesApplyByThePlainSpellings) {
  // In the first case the driver is found, TD.DRV is written and the old td.drv disappears, with
  // status 0. In the second the driver is there as Ibm0colo.drv, which only a listing could
  // reveal, so the run ends with status 1 and td.drv stays.
  const struct {
    const char* driver;
    int status;
    std::string output;
    std::string errors;
    std::vector<std::string> names;
  } cases[] = {
      {"IBM0COLO.DRV",
       0,
       "TD.DRV written: 5304 bytes; cells 07 30 02 28, border 00\n",
       "",
       {"IBM0COLO.DRV", "NEWCOLOR.IN", "TD.DRV"}},
      {"Ibm0colo.drv",
       1,
       "",
       "colorsetup: 'IBM0COLO.DRV': File not found, and the folder cannot be listed for other spellings of the "
       "name\n",
       {"Ibm0colo.drv", "NEWCOLOR.IN", "td.drv"}},
  };
  for (const auto& run : cases) {
    SCOPED_TRACE(run.driver);
    // Each case gets a folder of its own, so the files one run leaves cannot turn up in the next
    // run's list of names.
    ScratchFolder unlistable;
    unlistable.writeFile("NEWCOLOR.IN", asText(expectedScript(ColorSettings{})));
    unlistable.writeFile(run.driver, asText(syntheticDriver()));
    unlistable.writeFile("td.drv", "an old copy");
    const OrdinaryUser user(unlistable);
    if (!user.available()) {
      GTEST_SKIP() << "running as root without " << OrdinaryUser::setpriv << " to run the program as another user";
    }
    setMode(unlistable.path(), 0311);
    SessionOptions options = sessionIn(unlistable.path());
    options.command = user.command();
    options.command.emplace_back("--apply");
    // With output and errors both taken off the terminal, each can be compared as exact text, and
    // the failing case can show that its output stayed empty.
    options.outputIsTerminal = false;
    options.errorsToTerminal = false;
    PtySession session(options);

    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(run.status)) << session.describe();
    EXPECT_EQ(session.pipedOutput(), run.output);
    EXPECT_EQ(session.pipedErrors(), run.errors);
    setMode(unlistable.path(), 0700);
    EXPECT_EQ(unlistable.fileNames(), run.names);
    // The failing case has no TD.DRV to read; its list of names has already shown that.
    if (run.status == 0) {
      EXPECT_EQ(unlistable.readFile("TD.DRV"), expectedPatchedDriver(syntheticDriver(), ColorSettings{}));
    }
  }
}

// The same folder on a file system that folds letter case: every spelling
// asked for finds the one old file. The new file takes its place under its
// spelling and is not then removed as an old spelling of itself.
SessionOptions foldingUnlistable(SessionOptions options) {
  // env goes in front of the program, so the preload reaches the child only; the test's own
  // process still sees the real spellings when it lists and reads the folder. Arguments appended
  // later still land behind the program's name.
  options.command.insert(options.command.begin(),
                         {"/usr/bin/env", std::string("LD_PRELOAD=") + COLORSETUP_FOLD_CASE_PRELOAD});
  return options;
}

TEST_F(FolderFaultTest, UnlistableFoldingFolderKeepsTheFileItWrote) {
  for (const char* old : {"TD.DRV", "td.drv"}) {
    SCOPED_TRACE(old);
    ScratchFolder folding;
    folding.writeFile("newcolor.in", asText(expectedScript(ColorSettings{})));
    folding.writeFile("IBM0COLO.DRV", asText(syntheticDriver()));
    folding.writeFile(old, "an old copy");
    SessionOptions options = foldingUnlistable(sessionIn(folding.path()));
    options.command.emplace_back("--apply");
    options.outputIsTerminal = false;
    options.errorsToTerminal = false;
    PtySession session(options);

    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
    EXPECT_EQ(session.pipedOutput(), "TD.DRV written: 5304 bytes; cells 07 30 02 28, border 00\n");
    // The surviving name is the one the old file had, though the program reports TD.DRV. Sorting
    // is needed because its place varies: TD.DRV comes before newcolor.in, td.drv after it, as
    // capitals sort first.
    EXPECT_EQ(folding.fileNames(), sorted({"IBM0COLO.DRV", "newcolor.in", old}));
    EXPECT_EQ(folding.readFile(old), expectedPatchedDriver(syntheticDriver(), ColorSettings{}));
  }

  // The same rule for the script in an ordinary dialogue run: the old NEWCOLOR.IN keeps its name
  // and gets the new content, and no newcolor.in appears beside it.
  folder.addPrerequisites();
  folder.writeFile("NEWCOLOR.IN", asText(oldScript()));
  PtySession session(foldingUnlistable(options()));
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);
  expectFinishReport(session);
  EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"DEBUG.COM", "IBM0COLO.DRV", "NEWCOLOR.IN"}));
  EXPECT_EQ(folder.readFile("NEWCOLOR.IN"), expectedScript(ColorSettings{}));
}

// A symbolic link under the script's name, in any spelling: the script takes
// its place, and what it pointed to stays as it was.
struct LinkCase {
  const char* name;
  const char* link;
  // Relative, so it is resolved from the folder that holds the link. The dangling case names
  // gone.txt, which the test does not create.
  const char* target;

  friend std::ostream& operator<<(std::ostream& out, const LinkCase& linkCase) { return out << linkCase.name; }
};

class ScriptNameLinkTest : public FolderFaultTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ScriptNameLinkTest, IsReplacedAndNeverFollowed) {
  // Both possible targets exist in each case, the file and the folder with something inside, so
  // the checks at the end are the same for every link.
  folder.addPrerequisites();
  folder.writeFile("target.txt", "not mine");
  fs::create_directory(folder.path() / "target");
  folder.writeFile("target/inside", "kept");
  fs::create_symlink(GetParam().target, folder.path() / GetParam().link);
  PtySession session(options());
  ASSERT_TRUE(acceptDefaults(session)) << session.describe();
  expectOrdinaryEnding(session);

  expectFinishReport(session);
  // symlink_status looks at the entry itself. Plain is_regular_file on the path would follow a
  // surviving link to target.txt and pass wrongly.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.path() / "newcolor.in")));
  EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript(ColorSettings{}));
  // A write through the dangling link would add gone.txt to this list, and a link left under the
  // other spelling would add NEWCOLOR.IN.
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
