#include "posix/PosixDisk.h"

#include "posix/FileDescriptor.h"
#include "posix/PosixReplacementFile.h"
#include "posix/diskFailure.h"
#include "posix/spellingsOf.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace colorsetup {

namespace {

[[noreturn]] void raiseReading(int error) {
  throw diskFailure(error, DiskAccess::reading);
}

// Directories, pipes and devices are no files to read a record from.
void requireRegularFile(const struct stat& status) {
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

} // namespace

void PosixDisk::probeFile(std::string_view name) {
  const std::vector<std::string> spellings = spellingsOf(name, DiskAccess::reading);
  if (spellings.empty()) {
    throw Failure(failureText::fileNotFound);
  }
  const char* path = spellings.front().c_str();

  // Looked at before opening too, since merely opening some devices acts on them.
  struct stat status {};
  if (::stat(path, &status) != 0) {
    raiseReading(errno);
  }
  requireRegularFile(status);

  FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.isOpen()) {
    raiseReading(errno);
  }
  if (::fstat(file.get(), &status) != 0) {
    raiseReading(errno);
  }
  requireRegularFile(status);
  readFirstRecord(file);
  if (const int error = file.close(); error != 0) {
    raiseReading(error);
  }
}

std::unique_ptr<ReplacementFile> PosixDisk::createReplacement(std::string_view name) {
  return std::make_unique<PosixReplacementFile>(std::string(name));
}

} // namespace colorsetup
