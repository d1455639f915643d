/*
 * Writes 128-byte records to a hidden temporary file and renames it over the target name on
 * commit. The constructor creates the temporary, writeRecord appends to it, and commit syncs,
 * closes, renames and then removes other spellings of the name. Until the rename the old file is
 * untouched, and destruction before that point deletes the temporary.
 */
#include "platform/PosixReplacementFile.h"

#include "platform/diskFailure.h"
#include "platform/spellingsOf.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace colorsetup {

namespace {

// Another process may pick the same name; a few fresh tries settle that.
constexpr int creationAttempts = 16;

std::string temporaryNameFor(const std::string& name) {
  static std::random_device source;
  return "." + name + "." + std::to_string(source()) + ".tmp";
}

[[noreturn]] void raiseWriting(int error) {
  throw diskFailure(error, DiskAccess::writing);
}

} // namespace

PosixReplacementFile::PosixReplacementFile(std::string name) : name_(std::move(name)) {
  for (int attempt = 0; attempt < creationAttempts && !file_.isOpen(); ++attempt) {
    temporaryName_ = temporaryNameFor(name_);
    // O_EXCL makes the open fail with EEXIST on a taken name, so no existing file is overwritten;
    // only that error earns another try.
    file_ = FileDescriptor(
        ::open(temporaryName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file_.isOpen() && errno != EEXIST) {
      raiseWriting(errno);
    }
  }
  if (!file_.isOpen()) {
    raiseWriting(EEXIST);
  }
}

PosixReplacementFile::~PosixReplacementFile() {
  if (!inPlace_) {
    file_.close();
    ::unlink(temporaryName_.c_str());
  }
}

void PosixReplacementFile::writeRecord(std::span<const std::uint8_t, recordSize> record) {
  std::size_t written = 0;
  while (written < record.size()) {
    // A write may take only part: after 100 of 128 bytes, the next pass sends 28 from offset 100.
    // An interrupted call is repeated unchanged.
    const ssize_t count = ::write(file_.get(), record.data() + written, record.size() - written);
    if (count < 0 && errno != EINTR) {
      raiseWriting(errno);
    }
    // Without this, a write that makes no progress would loop forever.
    if (count == 0) {
      raiseWriting(ENOSPC);
    }
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    }
  }
}

void PosixReplacementFile::commit() {
  // Synced before the rename, so that the name does not pass to data still unwritten.
  while (::fsync(file_.get()) != 0) {
    if (errno != EINTR) {
      raiseWriting(errno);
    }
  }
  if (const int error = file_.close(); error != 0) {
    raiseWriting(error);
  }
  if (::rename(temporaryName_.c_str(), name_.c_str()) != 0) {
    raiseWriting(errno);
  }
  // From here the temporary name is gone, and the destructor has nothing to unlink.
  inPlace_ = true;
  removeOtherSpellings();
}

// On a file system that ignores case itself, another spelling may be the new
// file under its old name; that one must stay.
void PosixReplacementFile::removeOtherSpellings() const {
  struct stat placed {};
  if (::lstat(name_.c_str(), &placed) != 0) {
    raiseWriting(errno);
  }
  for (const std::string& spelling : spellingsOf(name_, DiskAccess::writing)) {
    struct stat other {};
    if (spelling == name_ || ::lstat(spelling.c_str(), &other) != 0 ||
        (other.st_dev == placed.st_dev && other.st_ino == placed.st_ino)) {
      continue;
    }
    // A spelling that vanished since the lstat counts as removed.
    if (::unlink(spelling.c_str()) != 0 && errno != ENOENT) {
      raiseWriting(errno);
    }
  }
}

} // namespace colorsetup
