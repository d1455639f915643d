#include "posix/WorkingFolder.h"

#include "posix/PosixNewFile.h"
#include "posix/diskFailure.h"
#include "posix/spellingsInFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace colorsetup {

namespace {

[[noreturn]] void raiseWriting(int error) {
  throw diskFailure(error, DiskAccess::writing);
}

FolderEntry::Kind kindOf(mode_t mode) {
  if (S_ISREG(mode)) {
    return FolderEntry::Kind::file;
  }
  return S_ISDIR(mode) ? FolderEntry::Kind::folder : FolderEntry::Kind::other;
}

} // namespace

std::unique_ptr<NewFile> WorkingFolder::createFile(const std::string& name) {
  // An empty pointer from unnamed() selects the named hidden file instead.
  if (auto file = PosixNewFile::unnamed()) {
    return file;
  }
  return PosixNewFile::hiddenBeside(name);
}

std::vector<std::string> WorkingFolder::spellings(const std::string& name) {
  return spellingsInFolder(name, DiskAccess::writing).names;
}

std::optional<FolderEntry> WorkingFolder::entry(const std::string& name, DiskAccess access) {
  struct stat status {};
  // lstat does not follow a symbolic link, so a link is reported as Kind::other, whatever it
  // points to.
  if (::lstat(name.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    throw diskFailure(errno, access);
  }
  return FolderEntry{kindOf(status.st_mode), status.st_mode & 0777U};
}

void WorkingFolder::remove(const std::string& name) {
  // A name that is already gone counts as removed.
  if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
    raiseWriting(errno);
  }
}

// A folder that can be written and entered but not read cannot be opened:
// its entries are then brought to the disk with everything else.
void WorkingFolder::openForSync() {
  folder_ = FileDescriptor(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_.isOpen() && errno != EACCES) {
    raiseWriting(errno);
  }
}

// Some file systems keep no folder to sync apart from their files, and say
// so with EINVAL.
void WorkingFolder::sync() {
  if (!folder_.isOpen()) {
    ::sync();
    return;
  }
  while (::fsync(folder_.get()) != 0) {
    if (errno == EINVAL) {
      break;
    }
    if (errno != EINTR) {
      raiseWriting(errno);
    }
  }
  if (const int error = folder_.close(); error != 0) {
    raiseWriting(error);
  }
}

} // namespace colorsetup
