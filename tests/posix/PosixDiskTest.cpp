/*
 * Tests PosixDisk on real files: finding a name in any case, reading, and replacing a file as a
 * whole. The fixture gives each test an empty working directory, so the tests use bare relative
 * names and can list everything left behind. Replacements follow one path: createReplacement(),
 * then writes, then commit(); tests stop that path at different points, through limits, flags or a
 * missing commit, and check that the old file survives with nothing beside it. The last test needs
 * a file system that folds case, which it mounts itself or else skips.
 */
#include "posix/PosixDisk.h"

#include "ports/Failure.h"
#include "posix/PosixNewFile.h"
#include "posix/removeNamedTemporaryNow.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/fs.h>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace colorsetup {
namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& name, const std::string& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // when the function returns.
  std::ofstream(name, std::ios::binary) << bytes;
}

std::optional<std::string> readFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) {
    // A file that cannot be opened gives nothing, which differs from the empty text of an empty
    // file.
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each test runs in a fresh temporary directory as its working directory.
class PosixDiskTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "colorsetup-disk-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a string of
    // our own and holds the real path afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = fs::current_path();
    // The working directory belongs to the whole process, so tests of this fixture cannot run side
    // by side in threads.
    fs::current_path(directory_);
  }
  void TearDown() override {
    // Steps out first, so that the process is not left in a directory that no longer exists.
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }

  // Everything in the directory, hidden entries included, sorted.
  [[nodiscard]] std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) {
      names.push_back(entry.path().filename().string());
    }
    // The order of a directory listing is unspecified; sorting makes it comparable with a fixed
    // list.
    std::ranges::sort(names);
    return names;
  }

  // The failure text of probing `name`, or nothing when the probe passes.
  std::optional<std::string> probe(const std::string& name) {
    try {
      disk.probeFile(name);
      return std::nullopt;
    } catch (const Failure& failure) {
      return failure.what();
    }
  }

  PosixDisk disk;

private:
  fs::path directory_;
  fs::path previous_;
};

struct ProbeCase {
  const char* name;
  // Stored and run inside the test, when the working directory is already the temporary one; the
  // table itself is built before any test starts.
  std::function<void()> prepare;
  const char* probed;
  // The expected failure text; nothing means that the probe must pass.
  std::optional<std::string> failure;
};

std::ostream& operator<<(std::ostream& out, const ProbeCase& probeCase) {
  return out << probeCase.name;
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class ProbeTest : public PosixDiskTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTest, OpensOnlyARegularFileOfThatNameInAnyCase) {
  const ProbeCase& probeCase = GetParam();
  probeCase.prepare();
  // A probe that blocked on a pipe or a device would otherwise hang the run.
  ::alarm(10);
  const std::optional<std::string> failure = probe(probeCase.probed);
  ::alarm(0);
  EXPECT_EQ(failure, probeCase.failure);
}

constexpr const char* mediaError = failureText::diskMediaError;
constexpr const char* notFound = failureText::fileNotFound;

INSTANTIATE_TEST_SUITE_P(
    Entries, ProbeTest,
    ::testing::Values(
        ProbeCase{"capitalsOnDisk", [] { writeFile("DEBUG.COM", "MZ"); }, "debug.com", std::nullopt},
        ProbeCase{"mixedCaseOnDisk", [] { writeFile("Debug.Com", "MZ"); }, "debug.com", std::nullopt},
        ProbeCase{"emptyFile", [] { writeFile("IBM0COLO.DRV", ""); }, "ibm0colo.drv", std::nullopt},
        ProbeCase{"fileLongerThanARecord", [] { writeFile("ibm0colo.drv", std::string(5000, 'x')); }, "ibm0colo.drv",
                  std::nullopt},
        ProbeCase{"linkToAFile",
                  [] {
                    // A link counts as what it points to, so a link to a regular file is as good
                    // as the file.
                    writeFile("real.bin", "MZ");
                    fs::create_symlink("real.bin", "DEBUG.COM");
                  },
                  "debug.com", std::nullopt},
        ProbeCase{"exactSpellingBeforeADirectory",
                  [] {
                    fs::create_directory("DEBUG.COM");
                    writeFile("debug.com", "MZ");
                  },
                  "debug.com", std::nullopt},
        ProbeCase{"fileBesideADirectoryOfTheExactSpelling",
                  [] {
                    // Matching the asked name letter for letter does not help a directory: the
                    // search has to go on to the other spelling.
                    writeFile("DEBUG.COM", "MZ");
                    fs::create_directory("debug.com");
                  },
                  "debug.com", std::nullopt},
        ProbeCase{"firstSpellingThatIsAFile",
                  [] {
                    // Two of the three spellings are no regular files, and a directory and a pipe
                    // must be passed over, in whatever order the listing gives them.
                    fs::create_directory("DEBUG.COM");
                    ASSERT_EQ(::mkfifo("Debug.Com", 0644), 0);
                    writeFile("debug.COM", "MZ");
                  },
                  "debug.com", std::nullopt},
        ProbeCase{"noSpellingAFile",
                  [] {
                    // The name exists, but in no spelling as a file. That is a media error, while
                    // a name missing altogether, or a link to nothing, is "not found".
                    fs::create_directory("DEBUG.COM");
                    ASSERT_EQ(::mkfifo("Debug.Com", 0644), 0);
                  },
                  "debug.com", mediaError},
        ProbeCase{"directory", [] { fs::create_directory("debug.com"); }, "debug.com", mediaError},
        ProbeCase{"fifo", [] { ASSERT_EQ(::mkfifo("ibm0colo.drv", 0644), 0); }, "ibm0colo.drv", mediaError},
        ProbeCase{"linkToADevice", [] { fs::create_symlink("/dev/null", "IBM0COLO.DRV"); }, "ibm0colo.drv", mediaError},
        ProbeCase{"danglingLink", [] { fs::create_symlink("gone.bin", "debug.com"); }, "debug.com", notFound},
        ProbeCase{"similarNamesOnly",
                  [] {
                    // One letter short, one in front and one ending more: a comparison of just the
                    // start or the end of the names would accept one of these.
                    writeFile("debug.co", "MZ");
                    writeFile("xdebug.com", "MZ");
                    writeFile("debug.com.bak", "MZ");
                  },
                  "debug.com", notFound},
        ProbeCase{"emptyDirectory", [] {}, "debug.com", notFound}),
    [](const ::testing::TestParamInfo<ProbeCase>& param) { return std::string(param.param.name); });

TEST_F(PosixDiskTest, ReadGivesTheWholeFileOrItsStartAndLeavesItAsItWas) {
  // Longer than the smaller limits used below, and not a whole number of 128-byte records.
  const std::string driver(5000, 'd');
  writeFile("IBM0COLO.DRV", driver);
  writeFile("short.in", "NIBM0COLO.DRV\r\n");
  ASSERT_EQ(::chmod("IBM0COLO.DRV", 0444), 0);
  struct stat before {};
  ASSERT_EQ(::stat("IBM0COLO.DRV", &before), 0);
  const auto text = [](const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };

  // The second argument is a limit, not a length: 0x10000 is 65536, far above 5000, and gives the
  // whole file.
  EXPECT_EQ(text(disk.readFile("ibm0colo.drv", 0x10000)), driver);
  // One byte below the size, so a limit that is off by one shows up.
  EXPECT_EQ(text(disk.readFile("ibm0colo.drv", 4999)), driver.substr(0, 4999));
  EXPECT_EQ(text(disk.readFile("short.in", 1)), "N");
  EXPECT_EQ(text(disk.readFile("short.in", 128)), "NIBM0COLO.DRV\r\n");
  EXPECT_THROW(disk.readFile("td.drv", 128), Failure);

  struct stat after {};
  ASSERT_EQ(::stat("IBM0COLO.DRV", &after), 0);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // Besides the time stamp and the content, the read-only mode set above must have survived the
  // reading.
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(readFile("IBM0COLO.DRV"), driver);
  EXPECT_EQ(entries(), (std::vector<std::string>{"IBM0COLO.DRV", "short.in"}));
}

Record filledRecord(char byte) {
  Record record{};
  record.fill(static_cast<std::uint8_t>(byte));
  return record;
}

std::string newScript() {
  // The 256 bytes that writeNewScript() produces from two records. The different letters reveal
  // records that are swapped or written twice.
  return std::string(128, 'a') + std::string(128, 'b');
}

void writeNewScript(ReplacementFile& file) {
  file.writeRecord(filledRecord('a'));
  file.writeRecord(filledRecord('b'));
}

TEST_F(PosixDiskTest, ReplacementTakesThePlaceOfTheOldFileAndOfEveryOtherSpelling) {
  // Longer than the new script's 256 bytes: writing over the old file in place would leave 744 old
  // bytes at the end.
  writeFile("newcolor.in", std::string(1000, 'o'));
  writeFile("NEWCOLOR.IN", "old");
  writeFile("NewColor.In", "old");
  writeFile("keep.me", "other");

  const auto file = disk.createReplacement("newcolor.in");
  writeNewScript(*file);
  file->commit();

  // All three old spellings were separate files here; one name remains, and the unrelated file is
  // untouched.
  EXPECT_EQ(entries(), (std::vector<std::string>{"keep.me", "newcolor.in"}));
  EXPECT_EQ(readFile("newcolor.in"), newScript());
  EXPECT_EQ(readFile("keep.me"), "other");
}

// A driver copy is no whole number of records; pieces of any size make it up.
TEST_F(PosixDiskTest, ReplacementOfAnyLengthIsWrittenByteForByte) {
  writeFile("td.drv", "old");
  // 5304 is 41 records of 128 bytes and 56 bytes more.
  std::vector<std::uint8_t> driver(5304);
  for (std::size_t i = 0; i < driver.size(); ++i) {
    // Taken modulo 256, so byte 37 is 259 - 256 = 3. Neighbouring bytes differ, and a piece that
    // is lost or shifted changes the content.
    driver[i] = static_cast<std::uint8_t>(i * 7);
  }
  const auto file = disk.createReplacement("td.drv");
  const std::span<const std::uint8_t> bytes(driver);
  file->writeBytes(bytes.first(1));
  // An empty piece is allowed and must add nothing. The four pieces come to 1 + 0 + 4000 + 1303 =
  // 5304 bytes.
  file->writeBytes(bytes.subspan(1, 0));
  file->writeBytes(bytes.subspan(1, 4000));
  file->writeBytes(bytes.subspan(4001));
  file->commit();

  EXPECT_EQ(entries(), std::vector<std::string>{"td.drv"});
  EXPECT_EQ(readFile("td.drv"), std::string(driver.begin(), driver.end()));
}

// What stands under the script's name before, and the permissions the new
// script must have after, under a file creation mask of 027.
struct PermissionCase {
  const char* name;
  std::function<void()> prepare;
  // All the mode bits under 07777, compared exactly after the commit.
  unsigned permissions;
};

std::ostream& operator<<(std::ostream& out, const PermissionCase& permissionCase) {
  return out << permissionCase.name;
}

void writeFileWithPermissions(const std::string& name, mode_t permissions) {
  writeFile(name, "old");
  // chmod ignores the file creation mask, so the old file gets exactly these bits whatever mask
  // the test run has.
  ASSERT_EQ(::chmod(name.c_str(), permissions), 0);
}

class PermissionTest : public PosixDiskTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionTest, ReplacementHasTheOldFilesPermissionsOrTheUsualOnes) {
  GetParam().prepare();
  // The mask belongs to the whole process. It is set after the old file is prepared and put back
  // before the checks, so that later tests do not inherit it.
  const mode_t previousMask = ::umask(027);
  const auto file = disk.createReplacement("newcolor.in");
  writeNewScript(*file);
  file->commit();
  ::umask(previousMask);

  struct stat status {};
  // lstat does not follow links, so a symbolic link still standing under the name would show up as
  // one.
  ASSERT_EQ(::lstat("newcolor.in", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777U, GetParam().permissions);
  EXPECT_EQ(readFile("newcolor.in"), newScript());
}

// With no old script the usual 0666 loses the bits of 027 and becomes 0640. Permissions taken over
// must not pass through the mask: 0444 would shrink to 0440 and 0751 to 0750, so these cases fail
// if the mask is applied to them.
INSTANTIATE_TEST_SUITE_P(
    OldFiles, PermissionTest,
    ::testing::Values(PermissionCase{"none", [] {}, 0640},
                      PermissionCase{"readOnly", [] { writeFileWithPermissions("newcolor.in", 0444); }, 0444},
                      PermissionCase{"ownerOnlyInCapitals", [] { writeFileWithPermissions("NEWCOLOR.IN", 0400); },
                                     0400},
                      PermissionCase{"executable", [] { writeFileWithPermissions("newcolor.in", 0751); }, 0751},
                      // A link has no permissions to hand on, and what it points to is no old script.
                      PermissionCase{"symbolicLink",
                                     [] {
                                       // The target's 0600 differs from the expected 0640, so
                                       // taking permissions through the link would be noticed.
                                       writeFileWithPermissions("target.txt", 0600);
                                       fs::create_symlink("target.txt", "newcolor.in");
                                     },
                                     0640}),
    [](const ::testing::TestParamInfo<PermissionCase>& param) { return std::string(param.param.name); });

TEST_F(PosixDiskTest, ReplacementReplacesASymbolicLinkWithoutFollowingIt) {
  // Writing through the link would change this file, so its content is checked at the end.
  writeFile("target.txt", "not mine");
  fs::create_symlink("target.txt", "newcolor.in");

  const auto file = disk.createReplacement("newcolor.in");
  writeNewScript(*file);
  file->commit();

  // symlink_status looks at the entry itself; the ordinary status would follow a link and see a
  // regular file either way.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("newcolor.in")));
  EXPECT_EQ(readFile("newcolor.in"), newScript());
  EXPECT_EQ(readFile("target.txt"), "not mine");
}

TEST_F(PosixDiskTest, ReplacementNotCommittedLeavesTheOldFileAndNothingElse) {
  writeFile("newcolor.in", "old");
  {
    // Leaves the scope without commit(), so the destructor has to drop what was written.
    const auto file = disk.createReplacement("newcolor.in");
    file->writeRecord(filledRecord('a'));
    EXPECT_EQ(entries(), std::vector<std::string>{"newcolor.in"}) << "the new file has a name while it is written";
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"newcolor.in"});
  EXPECT_EQ(readFile("newcolor.in"), "old");
}

// Sets a resource limit for the scope of one test and restores it after.
class LimitedResource {
public:
  LimitedResource(int resource, rlim_t soft) : resource_(resource) {
    ::getrlimit(resource_, &saved_);
    rlimit limited = saved_;
    // Only the soft limit is lowered. The hard limit stays, and that is what lets the destructor
    // raise the soft one again without special rights.
    limited.rlim_cur = soft;
    ::setrlimit(resource_, &limited);
  }
  ~LimitedResource() { ::setrlimit(resource_, &saved_); }
  LimitedResource(const LimitedResource&) = delete;
  LimitedResource& operator=(const LimitedResource&) = delete;
  LimitedResource(LimitedResource&&) = delete;
  LimitedResource& operator=(LimitedResource&&) = delete;

private:
  int resource_;
  rlimit saved_{};
};

// Runs `step` and gives the text of the failure it must raise.
std::string failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& failure) {
    return failure.what();
  }
  ADD_FAILURE() << "no failure raised";
  // ADD_FAILURE does not leave the function, so a value must still be returned and the caller's
  // comparison runs as well.
  return {};
}

TEST_F(PosixDiskTest, FailingToWriteTheSecondRecordLeavesTheOldFileAndNoTemporaryOne) {
  writeFile("newcolor.in", "old");
  // The file size limit cuts the second record short: a partial write, then
  // a refusal. Without the signal ignored the refusal would kill the test.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_NE(previousHandler, SIG_ERR);
  {
    // The first record takes 128 of the 200 bytes, so 72 bytes of the second still fit before the
    // refusal. The write has to notice the short count and try the rest, or the loss would pass
    // unseen.
    const LimitedResource fileSize(RLIMIT_FSIZE, 200);
    const auto file = disk.createReplacement("newcolor.in");
    file->writeRecord(filledRecord('a'));
    EXPECT_EQ(failureOf([&] { file->writeRecord(filledRecord('b')); }), failureText::diskFull);
  }
  // Outside the inner scope, so the size limit is lifted before the signal gets its old handler
  // back.
  ASSERT_NE(std::signal(SIGXFSZ, previousHandler), SIG_ERR);

  EXPECT_EQ(entries(), std::vector<std::string>{"newcolor.in"});
  EXPECT_EQ(readFile("newcolor.in"), "old");
}

TEST_F(PosixDiskTest, FailingToCreateForLackOfDescriptorsIsTooManyFiles) {
#ifdef COLORSETUP_SANITIZED
  // UBSan opens a pipe to test memory before it reports on a dynamic type, so
  // with no descriptor left it reports every virtual call as a fault.
  GTEST_SKIP() << "needs free descriptors under the sanitizers";
#endif
  writeFile("newcolor.in", "old");
  // dup returns the lowest free number, which makes it a probe for the first gap in the descriptor
  // table.
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  {
    // Descriptor numbers must lie below the limit. If the lowest free one is 3, a limit of 3
    // allows 0 to 2, which are all taken, and any attempt to open something fails.
    const LimitedResource descriptors(RLIMIT_NOFILE, static_cast<rlim_t>(lowestFree));
    EXPECT_EQ(failureOf([&] { (void)disk.createReplacement("newcolor.in"); }), failureText::tooManyFiles);
  }
  // Listing the directory needs a descriptor itself, so the checks wait until the limit is lifted.
  EXPECT_EQ(entries(), std::vector<std::string>{"newcolor.in"});
  EXPECT_EQ(readFile("newcolor.in"), "old");
}

TEST_F(PosixDiskTest, AFolderOfTheNameIsFoundWhenTheFileIsCreated) {
  fs::create_directory("newcolor.in");
  // With a file inside, the folder could not be removed unnoticed.
  writeFile("newcolor.in/inside", "kept");
  // The failure must come from createReplacement() itself, before the caller has written anything.
  EXPECT_EQ(failureOf([&] { (void)disk.createReplacement("newcolor.in"); }), mediaError);
  EXPECT_EQ(entries(), std::vector<std::string>{"newcolor.in"});
  EXPECT_EQ(readFile("newcolor.in/inside"), "kept");
}

// Where the file system has no unnamed files, the new file has a hidden name
// until it is in place, and a dying process can still take it away.
TEST_F(PosixDiskTest, HiddenTemporaryFileIsRemovedByTheFatalSignalPathAndIsForgottenOncePlaced) {
  writeFile("newcolor.in", "old");
  const Record record = filledRecord('a');
  {
    // Asks for the hidden-name way directly, so it is tested even where the file system offers
    // unnamed files.
    const auto file = PosixNewFile::hiddenBeside("newcolor.in");
    file->write(record);
    ASSERT_EQ(entries().size(), 2U) << "a hidden file beside the old one";
    // Called while the file object is still alive, as a signal could strike in the middle of
    // writing. The object's destructor then runs with its name already gone.
    removeNamedTemporaryNow();
    EXPECT_EQ(entries(), std::vector<std::string>{"newcolor.in"});
  }
  {
    const auto file = PosixNewFile::hiddenBeside("newcolor.in");
    file->write(record);
    file->flush();
    // From here on the name belongs to the finished script. If the temporary were still
    // remembered, the call after this scope could take away what was just put in place.
    file->placeAs("newcolor.in");
  }
  removeNamedTemporaryNow();
  EXPECT_EQ(entries(), std::vector<std::string>{"newcolor.in"});
  EXPECT_EQ(readFile("newcolor.in"), std::string(128, 'a'));
}

// Replaces the script with the new one: the failure's text, or nothing.
std::optional<std::string> failureOfReplacingTheScript(Disk& disk) {
  try {
    // Creation, writing and commit share one try block, so the text does not tell which of them
    // failed.
    const auto file = disk.createReplacement("newcolor.in");
    writeNewScript(*file);
    file->commit();
    return std::nullopt;
  } catch (const Failure& failure) {
    return failure.what();
  }
}

// Sets or clears the append-only flag of the working directory; false where
// the file system or the user cannot.
bool setAppendOnly(bool on) {
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int flags = 0;
  // The present flags are read first and just the one bit is changed, so the directory's other
  // flags are kept. Each step runs only if the one before it succeeded.
  const bool done = folder >= 0 && ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 &&
                    ::ioctl(folder, FS_IOC_SETFLAGS, &(flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL)) == 0;
  if (folder >= 0) {
    ::close(folder);
  }
  return done;
}

// Nothing can be removed or renamed away in an append-only folder: where the
// old script stands it cannot be replaced, and no temporary name may go in.
TEST_F(PosixDiskTest, InAnAppendOnlyFolderTheScriptIsAddedOrRefusedAndNothingIsLeft) {
  for (const bool oldScriptThere : {false, true}) {
    SCOPED_TRACE(oldScriptThere ? "old script there" : "no old script");
    // Clears the script the first round added; removing a name that does not exist is no error.
    std::filesystem::remove("newcolor.in");
    if (oldScriptThere) {
      writeFile("newcolor.in", "old");
    }
    if (!setAppendOnly(true)) {
      GTEST_SKIP() << "the append-only flag cannot be set here (needs root and a file system that keeps it)";
    }
    const std::optional<std::string> failure = failureOfReplacingTheScript(disk);
    // Listed while the flag is still set, so a temporary name that could not be removed would be
    // seen.
    const std::vector<std::string> left = entries();
    // The flag has to go before the checks and before the next round: with it set, neither the
    // script nor the test's directory could be removed.
    ASSERT_TRUE(setAppendOnly(false));
    EXPECT_EQ(left, std::vector<std::string>{"newcolor.in"});
    // Adding a new name is allowed in such a folder, so the first round succeeds; the second would
    // have to replace an existing entry and is refused.
    EXPECT_EQ(failure, oldScriptThere ? std::optional<std::string>(failureText::diskWriteProtect) : std::nullopt);
    EXPECT_EQ(readFile("newcolor.in"), oldScriptThere ? "old" : newScript());
  }
}

// A file system that folds case, made on a loop device; empty with the reason
// where this machine cannot make one.
class CaseFoldingMount {
public:
  CaseFoldingMount() {
    if (::geteuid() != 0) {
      reason_ = "mounting a loop image needs root";
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "colorsetup-fold-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      reason_ = "no scratch directory";
      return;
    }
    // Set once the directory exists; the destructor takes an empty path to mean that there is
    // nothing to delete.
    base_ = pattern;
    const std::string image = (base_ / "image").string();
    const std::string mountPoint = (base_ / "mount").string();
    fs::create_directory(mountPoint);
    // Tries vfat first, which folds case everywhere; the count of 4096 blocks of 1 KiB gives a 4
    // MiB image. The ext4 way is taken when the kernel does not list vfat or the image cannot be
    // made, not when mounting it fails.
    if (kernelHas("vfat") && run("mkfs.vfat -C " + image + " 4096")) {
      mounted_ = run("mount -o loop " + image + " " + mountPoint);
      folder_ = mountPoint;
    } else if (fs::exists("/sys/fs/ext4/features/casefold") && run("mkfs.ext4 -q -O casefold " + image + " 8M") &&
               (mounted_ = run("mount -o loop " + image + " " + mountPoint))) {
      // On ext4 folding is switched on for a single directory, and only while it is empty, hence a
      // new one inside the mount.
      folder_ = fs::path(mountPoint) / "folded";
      fs::create_directory(folder_);
      // If chattr fails, unmount() runs while mounted_ is still true from the condition above,
      // which it needs in order to act; the comma then makes the result false.
      mounted_ = run("chattr +F " + folder_.string()) || (unmount(), false);
    }
    if (!mounted_) {
      reason_ = "neither vfat nor ext4 with casefold can be mounted in this kernel";
    }
  }
  ~CaseFoldingMount() {
    // The image must be unmounted first, since deleting the tree would otherwise reach into the
    // mounted file system.
    unmount();
    if (!base_.empty()) {
      fs::remove_all(base_);
    }
  }
  CaseFoldingMount(const CaseFoldingMount&) = delete;
  CaseFoldingMount& operator=(const CaseFoldingMount&) = delete;
  CaseFoldingMount(CaseFoldingMount&&) = delete;
  CaseFoldingMount& operator=(CaseFoldingMount&&) = delete;

  [[nodiscard]] const std::string& reason() const { return reason_; }
  [[nodiscard]] const fs::path& folder() const { return folder_; }

private:
  // Fixed commands of the test's own, with paths it made.
  static bool run(const std::string& command) {
    // Output is thrown away because failure is an expected answer here; the exit status alone
    // counts.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0; // NOLINT(cert-env33-c)
  }
  static bool kernelHas(const std::string& fileSystem) {
    std::ifstream list("/proc/filesystems");
    std::string line;
    while (std::getline(list, line)) {
      // Lines read either "nodev", a tab and the name, or a tab and the name. Including the tab
      // keeps a longer name that merely ends the same from matching.
      if (line.ends_with("\t" + fileSystem)) {
        return true;
      }
    }
    return false;
  }
  void unmount() {
    if (mounted_) {
      // Stays true if umount fails, so the destructor tries once more after a failed attempt in
      // the constructor.
      mounted_ = !run("umount " + (base_ / "mount").string());
    }
  }

  fs::path base_;
  fs::path folder_;
  // Empty when the mount can be used; otherwise the text the test gives for skipping.
  std::string reason_;
  bool mounted_ = false;
};

TEST(CaseFoldingFileSystemTest, OldScriptInCapitalsIsReplacedAndTheNewOneStays) {
  const CaseFoldingMount mount;
  if (!mount.reason().empty()) {
    GTEST_SKIP() << mount.reason();
  }
  const fs::path previous = fs::current_path();
  fs::current_path(mount.folder());
  writeFile("NEWCOLOR.IN", "old");
  PosixDisk disk;
  const std::optional<std::string> failure = failureOfReplacingTheScript(disk);
  // Asked for in small letters although the old entry was in capitals: on this file system both
  // lead to the same file.
  const std::optional<std::string> script = readFile("newcolor.in");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  // Must come before the mount is destroyed, as a working directory inside it would keep it busy.
  // The results are gathered first and checked afterwards for the same reason.
  fs::current_path(previous);

  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(script, newScript());
  // The count alone is checked, because which spelling survives is left to the file system. A
  // count of 0 would mean that the new script was removed as if it were another spelling of
  // itself.
  EXPECT_EQ(names.size(), 1U) << "one entry of the name, in whichever spelling";
}

} // namespace
} // namespace colorsetup
