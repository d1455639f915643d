#include "posix/PosixDisk.h"

#include "ports/Failure.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace colorsetup {
namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

std::optional<std::string> readFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each test runs in a fresh temporary directory as its working directory.
class PosixDiskTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "colorsetup-disk-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(directory_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }

  // Everything in the directory, hidden entries included, sorted.
  [[nodiscard]] std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) {
      names.push_back(entry.path().filename().string());
    }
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
  std::function<void()> prepare;
  const char* probed;
  std::optional<std::string> failure;
};

std::ostream& operator<<(std::ostream& out, const ProbeCase& probeCase) {
  return out << probeCase.name;
}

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
        ProbeCase{"exactSpellingEvenWhenItIsADirectory",
                  [] {
                    writeFile("DEBUG.COM", "MZ");
                    fs::create_directory("debug.com");
                  },
                  "debug.com", mediaError},
        ProbeCase{"directory", [] { fs::create_directory("debug.com"); }, "debug.com", mediaError},
        ProbeCase{"fifo", [] { ASSERT_EQ(::mkfifo("ibm0colo.drv", 0644), 0); }, "ibm0colo.drv", mediaError},
        ProbeCase{"linkToADevice", [] { fs::create_symlink("/dev/null", "IBM0COLO.DRV"); }, "ibm0colo.drv", mediaError},
        ProbeCase{"danglingLink", [] { fs::create_symlink("gone.bin", "debug.com"); }, "debug.com", notFound},
        ProbeCase{"similarNamesOnly",
                  [] {
                    writeFile("debug.co", "MZ");
                    writeFile("xdebug.com", "MZ");
                    writeFile("debug.com.bak", "MZ");
                  },
                  "debug.com", notFound},
        ProbeCase{"emptyDirectory", [] {}, "debug.com", notFound}),
    [](const ::testing::TestParamInfo<ProbeCase>& param) { return std::string(param.param.name); });

Record filledRecord(char byte) {
  Record record{};
  record.fill(static_cast<std::uint8_t>(byte));
  return record;
}

std::string newScript() {
  return std::string(128, 'a') + std::string(128, 'b');
}

void writeNewScript(ReplacementFile& file) {
  file.writeRecord(filledRecord('a'));
  file.writeRecord(filledRecord('b'));
}

TEST_F(PosixDiskTest, ReplacementTakesThePlaceOfTheOldFileAndOfEveryOtherSpelling) {
  writeFile("newcolor.in", std::string(1000, 'o'));
  writeFile("NEWCOLOR.IN", "old");
  writeFile("NewColor.In", "old");
  writeFile("keep.me", "other");

  const auto file = disk.createReplacement("newcolor.in");
  writeNewScript(*file);
  file->commit();

  EXPECT_EQ(entries(), (std::vector<std::string>{"keep.me", "newcolor.in"}));
  EXPECT_EQ(readFile("newcolor.in"), newScript());
  EXPECT_EQ(readFile("keep.me"), "other");
}

// A driver copy is no whole number of records; pieces of any size make it up.
TEST_F(PosixDiskTest, ReplacementOfAnyLengthIsWrittenByteForByte) {
  writeFile("td.drv", "old");
  std::vector<std::uint8_t> driver(5304);
  for (std::size_t i = 0; i < driver.size(); ++i) {
    driver[i] = static_cast<std::uint8_t>(i * 7);
  }
  const auto file = disk.createReplacement("td.drv");
  const std::span<const std::uint8_t> bytes(driver);
  file->writeBytes(bytes.first(1));
  file->writeBytes(bytes.subspan(1, 0));
  file->writeBytes(bytes.subspan(1, 4000));
  file->writeBytes(bytes.subspan(4001));
  file->commit();

  EXPECT_EQ(entries(), std::vector<std::string>{"td.drv"});
  EXPECT_EQ(readFile("td.drv"), std::string(driver.begin(), driver.end()));
}

TEST_F(PosixDiskTest, ReplacementIsCreatedWithTheUsualPermissions) {
  const mode_t previousMask = ::umask(027);
  const auto file = disk.createReplacement("newcolor.in");
  writeNewScript(*file);
  file->commit();
  ::umask(previousMask);

  struct stat status {};
  ASSERT_EQ(::stat("newcolor.in", &status), 0);
  EXPECT_EQ(status.st_mode & 0777U, 0640U);
}

TEST_F(PosixDiskTest, ReplacementReplacesASymbolicLinkWithoutFollowingIt) {
  writeFile("target.txt", "not mine");
  fs::create_symlink("target.txt", "newcolor.in");

  const auto file = disk.createReplacement("newcolor.in");
  writeNewScript(*file);
  file->commit();

  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("newcolor.in")));
  EXPECT_EQ(readFile("newcolor.in"), newScript());
  EXPECT_EQ(readFile("target.txt"), "not mine");
}

TEST_F(PosixDiskTest, ReplacementNotCommittedLeavesTheOldFileAndNothingElse) {
  writeFile("newcolor.in", "old");
  {
    const auto file = disk.createReplacement("newcolor.in");
    file->writeRecord(filledRecord('a'));
    EXPECT_EQ(entries().size(), 2U) << "the new file is written beside the old one";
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
  return {};
}

TEST_F(PosixDiskTest, FailingToWriteTheSecondRecordLeavesTheOldFileAndNoTemporaryOne) {
  writeFile("newcolor.in", "old");
  // The file size limit cuts the second record short: a partial write, then
  // a refusal. Without the signal ignored the refusal would kill the test.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_NE(previousHandler, SIG_ERR);
  {
    const LimitedResource fileSize(RLIMIT_FSIZE, 200);
    const auto file = disk.createReplacement("newcolor.in");
    file->writeRecord(filledRecord('a'));
    EXPECT_EQ(failureOf([&] { file->writeRecord(filledRecord('b')); }), mediaError);
  }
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
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  {
    const LimitedResource descriptors(RLIMIT_NOFILE, static_cast<rlim_t>(lowestFree));
    EXPECT_EQ(failureOf([&] { (void)disk.createReplacement("newcolor.in"); }), failureText::tooManyFiles);
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"newcolor.in"});
  EXPECT_EQ(readFile("newcolor.in"), "old");
}

TEST_F(PosixDiskTest, FailingToPutTheFileInPlaceLeavesWhatStandsThereAndNoTemporaryFile) {
  fs::create_directory("newcolor.in");
  writeFile("newcolor.in/inside", "kept");
  {
    const auto file = disk.createReplacement("newcolor.in");
    writeNewScript(*file);
    EXPECT_EQ(failureOf([&] { file->commit(); }), mediaError);
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"newcolor.in"});
  EXPECT_EQ(readFile("newcolor.in/inside"), "kept");
}

} // namespace
} // namespace colorsetup
