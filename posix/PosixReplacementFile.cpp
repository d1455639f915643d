#include "posix/PosixReplacementFile.h"

#include "posix/diskFailure.h"
#include "posix/spellingsOf.h"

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

void PosixReplacementFile::writeBytes(std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(file_.get(), bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno != EINTR) {
      raiseWriting(errno);
    }
    if (count == 0) {
      raiseWriting(ENOSPC);
    }
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    }
  }
}

void PosixReplacementFile::commit() {
  const struct stat written = flushAndClose();
  // Everything that can fail short of a removal is done before the rename,
  // while the old file still stands as it was.
  const std::vector<std::string> spellings = spellingsOf(name_, DiskAccess::writing);
  const bool nameWasFree = !nameIsTaken();
  if (::rename(temporaryName_.c_str(), name_.c_str()) != 0) {
    raiseWriting(errno);
  }
  inPlace_ = true;
  try {
    removeOtherSpellings(spellings, written);
  } catch (const Failure&) {
    // The new file must not stand beside an old one it failed to replace.
    // Where it took the place of a file of its own name, that one is gone.
    if (nameWasFree) {
      ::unlink(name_.c_str());
    }
    throw;
  }
}

// What the file is on the disk, once all of it is there.
struct stat PosixReplacementFile::flushAndClose() {
  while (::fsync(file_.get()) != 0) {
    if (errno != EINTR) {
      raiseWriting(errno);
    }
  }
  struct stat written {};
  if (::fstat(file_.get(), &written) != 0) {
    raiseWriting(errno);
  }
  if (const int error = file_.close(); error != 0) {
    raiseWriting(error);
  }
  return written;
}

// On a file system that ignores case itself, the name is taken by any spelling.
bool PosixReplacementFile::nameIsTaken() const {
  struct stat status {};
  if (::lstat(name_.c_str(), &status) == 0) {
    return true;
  }
  if (errno != ENOENT) {
    raiseWriting(errno);
  }
  return false;
}

// On a file system that ignores case itself, another spelling may be the new
// file under its old name; that one must stay.
void PosixReplacementFile::removeOtherSpellings(const std::vector<std::string>& spellings,
                                                const struct stat& placed) const {
  for (const std::string& spelling : spellings) {
    if (spelling == name_) {
      continue;
    }
    struct stat other {};
    if (::lstat(spelling.c_str(), &other) != 0) {
      if (errno == ENOENT) {
        continue;
      }
      raiseWriting(errno);
    }
    if (other.st_dev == placed.st_dev && other.st_ino == placed.st_ino) {
      continue;
    }
    if (::unlink(spelling.c_str()) != 0 && errno != ENOENT) {
      raiseWriting(errno);
    }
  }
}

} // namespace colorsetup
