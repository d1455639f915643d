#include "posix/PosixDisk.h"

#include "posix/FileDescriptor.h"
#include "posix/FolderReplacementFile.h"
#include "posix/diskFailure.h"
#include "posix/spellingsInFolder.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Up to `limit` bytes from the start.
std::vector<std::uint8_t> readUpTo(const FileDescriptor& file, std::size_t limit) {
  std::vector<std::uint8_t> bytes(limit);
  std::size_t filled = 0;
  while (filled < limit) {
    const ssize_t count = ::read(file.get(), bytes.data() + filled, limit - filled);
    if (count < 0 && errno != EINTR) {
      raiseReading(errno);
    }
    if (count == 0) {
      break;
    }
    if (count > 0) {
      filled += static_cast<std::size_t>(count);
    }
  }
  bytes.resize(filled);
  return bytes;
}

FileDescriptor openSpelling(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.isOpen()) {
    raiseReading(errno);
  }
  requireRegularFile(file);
  return file;
}

std::vector<std::uint8_t> readSpelling(const std::string& path, std::size_t limit) {
  FileDescriptor file = openSpelling(path);
  std::vector<std::uint8_t> bytes = readUpTo(file, limit);
  if (const int error = file.close(); error != 0) {
    raiseReading(error);
  }
  return bytes;
}

// Where the folder could not be listed, the name may still stand there in a
// spelling that was not asked for.
constexpr const char* notFoundUnlisted =
    "File not found, and the folder cannot be listed for other spellings of the name";

// The name as spelled comes first, so that a name with its folder in it
// serves too; the folder is searched only when that spelling gives no file,
// and then the first spelling that is a file wins.
std::string spellingToRead(std::string_view name) {
  std::string asSpelled(name);
  const Look look = lookAt(asSpelled);
  if (look == Look::file) {
    return asSpelled;
  }
  bool somethingElseThere = look == Look::noFile;
  const Spellings spellings = spellingsInFolder(name, DiskAccess::reading);
  for (const std::string& spelling : spellings.names) {
    if (spelling == asSpelled) {
      continue;
    }
    const Look other = lookAt(spelling);
    if (other == Look::file) {
      return spelling;
    }
    somethingElseThere = somethingElseThere || other == Look::noFile;
  }
  if (somethingElseThere) {
    throw Failure(failureText::diskMediaError);
  }
  throw Failure(spellings.listed ? failureText::fileNotFound : notFoundUnlisted);
}

} // namespace

void PosixDisk::probeFile(std::string_view name) {
  readSpelling(spellingToRead(name), recordSize);
}

std::vector<std::uint8_t> PosixDisk::readFile(std::string_view name, std::size_t limit) {
  return readSpelling(spellingToRead(name), limit);
}

std::unique_ptr<ReplacementFile> PosixDisk::createReplacement(std::string_view name) {
  return std::make_unique<FolderReplacementFile>(folder_, std::string(name));
}

// The file as opened, so that a symbolic link to the other name is seen
// through; the names that stand for `replaced` as they are, as the
// replacement takes them.
bool PosixDisk::sameFile(std::string_view name, std::string_view replaced) {
  struct stat opened {};
  if (::fstat(openSpelling(spellingToRead(name)).get(), &opened) != 0) {
    raiseReading(errno);
  }
  for (const std::string& spelling : spellingsInFolder(replaced, DiskAccess::reading).names) {
    struct stat standing {};
    if (::lstat(spelling.c_str(), &standing) == 0 && standing.st_dev == opened.st_dev &&
        standing.st_ino == opened.st_ino) {
      return true;
    }
  }
  return false;
}

} // namespace colorsetup
