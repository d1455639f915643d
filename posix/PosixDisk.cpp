#include "posix/PosixDisk.h"

#include "posix/FileDescriptor.h"
#include "posix/FolderReplacementFile.h"
#include "posix/diskFailure.h"
#include "posix/folderNames.h"
#include "posix/spellingsOf.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace colorsetup {

namespace {

[[noreturn]] void raiseReading(int error) {
  throw diskFailure(error, DiskAccess::reading);
}

enum class Look : std::uint8_t { file, noFile, missing };

// Looked at before opening, since merely opening some devices acts on them.
Look lookAt(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return Look::missing;
    }
    raiseReading(errno);
  }
  return S_ISREG(status.st_mode) ? Look::file : Look::noFile;
}

// Directories, pipes and devices are no files to read a record from.
void requireRegularFile(const FileDescriptor& file) {
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    raiseReading(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    throw Failure(failureText::diskMediaError);
  }
}

void readFirstRecord(const FileDescriptor& file) {
  Record record{};
  std::size_t filled = 0;
  while (filled < record.size()) {
    const ssize_t count = ::read(file.get(), record.data() + filled, record.size() - filled);
    if (count < 0 && errno != EINTR) {
      raiseReading(errno);
    }
    if (count == 0) {
      return;
    }
    if (count > 0) {
      filled += static_cast<std::size_t>(count);
    }
  }
}

void probeSpelling(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.isOpen()) {
    raiseReading(errno);
  }
  requireRegularFile(file);
  readFirstRecord(file);
  if (const int error = file.close(); error != 0) {
    raiseReading(error);
  }
}

} // namespace

// The name as spelled comes first, so that a folder that can be entered but
// not listed still serves; the folder is listed only when that spelling
// gives no file, and then the first spelling that is a file wins.
void PosixDisk::probeFile(std::string_view name) {
  const std::string asSpelled(name);
  const Look look = lookAt(asSpelled);
  if (look == Look::file) {
    probeSpelling(asSpelled);
    return;
  }
  bool somethingElseThere = look == Look::noFile;
  for (const std::string& spelling : spellingsOf(name, folderNames(DiskAccess::reading))) {
    if (spelling == asSpelled) {
      continue;
    }
    const Look other = lookAt(spelling);
    if (other == Look::file) {
      probeSpelling(spelling);
      return;
    }
    somethingElseThere = somethingElseThere || other == Look::noFile;
  }
  throw Failure(somethingElseThere ? failureText::diskMediaError : failureText::fileNotFound);
}

std::unique_ptr<ReplacementFile> PosixDisk::createReplacement(std::string_view name) {
  return std::make_unique<FolderReplacementFile>(folder_, std::string(name));
}

} // namespace colorsetup
