/*
 * Checks how diskFailure turns a system error number, together with the kind of access that
 * failed, into the message shown to the operator. One table pairs both inputs with the expected
 * text, and a single loop runs through it. The access counts as much as the number: ENOSPC gives
 * "Disk full" when writing but "Too many files" when creating.
 */
#include "posix/diskFailure.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

struct ErrorCase {
  int error;
  DiskAccess access;
  // A std::string makes EXPECT_EQ compare characters; two plain C strings would be compared by
  // address.
  std::string text;
};

TEST(DiskFailureTest, NamesEachSystemErrorAsTheOperatorKnowsIt) {
  const std::vector<ErrorCase> cases = {
      {ENOENT, DiskAccess::reading, "File not found"},
      {ENOENT, DiskAccess::writing, "Disk Media Error"},
      {EROFS, DiskAccess::writing, "Disk Write Protect"},
      {EACCES, DiskAccess::writing, "Disk Write Protect"},
      {EPERM, DiskAccess::reading, "Disk Write Protect"},
      {ENOSPC, DiskAccess::writing, "Disk full"},
      {EDQUOT, DiskAccess::writing, "Disk full"},
      {EMFILE, DiskAccess::writing, "Too many files"},
      {ENFILE, DiskAccess::reading, "Too many files"},
      {ENXIO, DiskAccess::reading, "Disk not Ready"},
      {ENODEV, DiskAccess::writing, "Disk not Ready"},
      {ENOMEDIUM, DiskAccess::reading, "Disk not Ready"},
      {EIO, DiskAccess::writing, "Disk Media Error"},
      {EISDIR, DiskAccess::writing, "Disk Media Error"},
      {EFBIG, DiskAccess::writing, "Disk full"},
      {EEXIST, DiskAccess::writing, "Disk Media Error"},
      // No room for one more file is a refusal to create it.
      {ENOSPC, DiskAccess::creating, "Too many files"},
      {EDQUOT, DiskAccess::creating, "Too many files"},
      {EMFILE, DiskAccess::creating, "Too many files"},
      {ENOENT, DiskAccess::creating, "Disk Media Error"},
      {EROFS, DiskAccess::creating, "Disk Write Protect"},
  };
  for (const ErrorCase& errorCase : cases) {
    const Failure failure = diskFailure(errorCase.error, errorCase.access);
    // EXPECT lets the loop go on after a mismatch, so one run reports all wrong rows.
    EXPECT_EQ(failure.what(), errorCase.text)
        << "error " << errorCase.error << " (access " << static_cast<int>(errorCase.access) << ")";
    EXPECT_EQ(failure.location(), 0) << "the failing step gives the location";
  }
}

} // namespace
} // namespace colorsetup
