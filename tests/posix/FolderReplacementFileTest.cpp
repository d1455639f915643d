#include "posix/FolderReplacementFile.h"

#include "ports/Failure.h"
#include "support/MemoryFolder.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace colorsetup {
namespace {

using testing::MemoryFolder;
using Bytes = MemoryFolder::Bytes;

Bytes oldScript() {
  return {'o', 'l', 'd'};
}

Bytes newScript() {
  Bytes bytes(256, 'n');
  return bytes;
}

void replaceScript(MemoryFolder& folder) {
  // The object is local, so when a step throws it is destroyed before the test looks at the
  // folder; cleaning up is part of what is tested.
  FolderReplacementFile file(folder, "newcolor.in");
  const Bytes bytes = newScript();
  file.writeRecord(std::span<const std::uint8_t, recordSize>(bytes.data(), recordSize));
  // The rest goes out as a second write, which is what the fault case for write number 2 hits: by
  // then a part of the new script is already written.
  file.writeBytes(std::span(bytes).subspan(recordSize));
  file.commit();
}

// Old scripts under some spellings, on a file system that folds case or not,
// and the one spelling the new script must stand under afterwards.
struct SpellingCase {
  const char* name;
  bool foldsCase;
  std::vector<std::string> oldSpellings;
  // With folding this is the old spelling, without it the requested one.
  std::string placedSpelling;

  friend std::ostream& operator<<(std::ostream& out, const SpellingCase& spellingCase) {
    return out << spellingCase.name;
  }
};

class SpellingTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(SpellingTest, LeavesTheNewScriptAsTheOneFileOfTheNameWithTheOldPermissions) {
  const SpellingCase& spellingCase = GetParam();
  MemoryFolder folder(spellingCase.foldsCase);
  folder.addFile("keep.me", oldScript());
  for (const std::string& spelling : spellingCase.oldSpellings) {
    // Given explicitly so that the same permissions can be looked for on the new script.
    folder.addFile(spelling, oldScript(), 0444);
  }

  replaceScript(folder);

  std::vector<std::string> expected{spellingCase.placedSpelling, "keep.me"};
  // Capitals sort before small letters, so the order depends on the case: "NEWCOLOR.IN" comes
  // before "keep.me", but "newcolor.in" after it.
  std::ranges::sort(expected);
  EXPECT_EQ(folder.names(), expected);
  const unsigned permissions = spellingCase.oldSpellings.empty() ? MemoryFolder::newFilePermissions : 0444;
  EXPECT_EQ(folder.file(spellingCase.placedSpelling), std::pair(newScript(), permissions));
  EXPECT_EQ(folder.file("keep.me"), std::pair(oldScript(), MemoryFolder::newFilePermissions));
  // Durable only once the folder is synced, after every change to it.
  ASSERT_FALSE(folder.log().empty());
  EXPECT_EQ(folder.log().back(), "sync");
  EXPECT_EQ(std::ranges::count(folder.log(), "sync"), 1);
}

// When case is folded, placing "newcolor.in" over "NEWCOLOR.IN" fills the existing entry, and the
// listing goes on saying "NEWCOLOR.IN". That entry is now the new script and must not be removed
// as a leftover. On a file system that tells case apart, the other spellings are files of their
// own and have to go: three old ones end as one new one.
INSTANTIATE_TEST_SUITE_P(
    OldScripts, SpellingTest,
    ::testing::Values(SpellingCase{"foldingOldInCapitals", true, {"NEWCOLOR.IN"}, "NEWCOLOR.IN"},
                      SpellingCase{"foldingOldInMixedCase", true, {"NewColor.In"}, "NewColor.In"},
                      SpellingCase{"foldingOldAsNamed", true, {"newcolor.in"}, "newcolor.in"},
                      SpellingCase{"foldingNoOld", true, {}, "newcolor.in"},
                      SpellingCase{"separateOtherSpelling", false, {"NEWCOLOR.IN"}, "newcolor.in"},
                      SpellingCase{
                          "separateSpellings", false, {"NEWCOLOR.IN", "NewColor.In", "newcolor.in"}, "newcolor.in"},
                      SpellingCase{"noOld", false, {}, "newcolor.in"}),
    [](const ::testing::TestParamInfo<SpellingCase>& param) { return std::string(param.param.name); });

// One call of the replacement failing, and what the folder then holds: the
// old script alone where nothing was changed or the change was undone, the
// new one beside it where no listing tells the two apart any more, the new
// one alone where it stood in place before the failure. The failure says
// whether the new script stands under the name.
struct CommitFault {
  const char* name;
  const char* operation;
  int call;
  bool foldsCase;
  const char* oldSpelling;
  std::vector<std::string> left;
  bool newScriptInPlace;
  bool afterReplacing;

  friend std::ostream& operator<<(std::ostream& out, const CommitFault& fault) { return out << fault.name; }
};

class CommitFaultTest : public ::testing::TestWithParam<CommitFault> {};

TEST_P(CommitFaultTest, RaisesTheFailureAndNeverRemovesTheNewScriptAlone) {
  const CommitFault& fault = GetParam();
  MemoryFolder folder(fault.foldsCase);
  folder.addFile(fault.oldSpelling, oldScript());
  folder.fail(fault.operation, fault.call, failureText::diskNotReady);

  try {
    replaceScript(folder);
    ADD_FAILURE() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), failureText::diskNotReady);
    EXPECT_EQ(dynamic_cast<const FailureAfterReplacing*>(&failure) != nullptr, fault.afterReplacing);
  }

  EXPECT_EQ(folder.names(), fault.left);
  EXPECT_EQ(folder.file(fault.oldSpelling)->first, fault.newScriptInPlace ? newScript() : oldScript());
  if (fault.left.size() == 2) {
    EXPECT_EQ(folder.file("newcolor.in")->first, newScript());
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, CommitFaultTest,
    ::testing::Values(
        CommitFault{"lookForAFolder", "entry", 1, false, "newcolor.in", {"newcolor.in"}, false, false},
        CommitFault{"create", "create", 1, false, "newcolor.in", {"newcolor.in"}, false, false},
        CommitFault{"write", "write", 2, false, "newcolor.in", {"newcolor.in"}, false, false},
        CommitFault{"listBefore", "spellings", 1, false, "newcolor.in", {"newcolor.in"}, false, false},
        CommitFault{"lookAtOld", "entry", 2, false, "newcolor.in", {"newcolor.in"}, false, false},
        CommitFault{"keepPermissions", "permissions", 1, false, "newcolor.in", {"newcolor.in"}, false, false},
        CommitFault{"flush", "flush", 1, false, "newcolor.in", {"newcolor.in"}, false, false},
        CommitFault{"openFolder", "openForSync", 1, false, "newcolor.in", {"newcolor.in"}, false, false},
        CommitFault{"place", "place", 1, false, "newcolor.in", {"newcolor.in"}, false, false},
        CommitFault{"syncFolder", "sync", 1, false, "newcolor.in", {"newcolor.in"}, true, true},
        CommitFault{"foldingListAfter", "spellings", 2, true, "NEWCOLOR.IN", {"NEWCOLOR.IN"}, true, true},
        CommitFault{"foldingSyncFolder", "sync", 1, true, "NEWCOLOR.IN", {"NEWCOLOR.IN"}, true, true},
        CommitFault{
            "separateListAfter", "spellings", 2, false, "NEWCOLOR.IN", {"NEWCOLOR.IN", "newcolor.in"}, false, true},
        CommitFault{"separateRemove", "remove", 1, false, "NEWCOLOR.IN", {"NEWCOLOR.IN"}, false, false}),
    [](const ::testing::TestParamInfo<CommitFault>& param) { return std::string(param.param.name); });

// The spelling of the name itself was replaced before the other one refused
// to go: the old file of the name is gone, and the failure must say so.
TEST(FolderReplacementFileTest, AnOtherSpellingThatCannotBeRemovedFailsAfterReplacing) {
  MemoryFolder folder(false);
  folder.addFile("newcolor.in", oldScript());
  folder.addFile("NEWCOLOR.IN", oldScript());
  folder.fail("remove", 1, failureText::diskWriteProtect);

  EXPECT_THROW(replaceScript(folder), FailureAfterReplacing);

  EXPECT_EQ(folder.file("newcolor.in")->first, newScript());
  EXPECT_EQ(folder.file("NEWCOLOR.IN")->first, oldScript());
}

TEST(FolderReplacementFileTest, AFolderOfTheNameInAnySpellingIsFoundBeforeTheFileIsCreated) {
  for (const bool foldsCase : {false, true}) {
    MemoryFolder folder(foldsCase);
    folder.addFolder(foldsCase ? "NEWCOLOR.IN" : "newcolor.in");
    // Shows the order of steps: if the file were created before the folder was noticed, the
    // failure would read "created".
    folder.fail("create", 1, "created");
    try {
      // The constructor alone has to raise the failure, before any byte is written.
      FolderReplacementFile file(folder, "newcolor.in");
      ADD_FAILURE() << "no failure raised";
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), failureText::diskMediaError) << (foldsCase ? "folding" : "telling case apart");
    }
  }
}

} // namespace
} // namespace colorsetup
