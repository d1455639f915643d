#include "posix/PosixNewFile.h"

#include "posix/diskFailure.h"
#include "posix/removeNamedTemporaryNow.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace colorsetup {

namespace {

constexpr int newFileFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;

// Another process may pick the same name; a few fresh tries settle that.
constexpr int namingAttempts = 16;

std::string hiddenNameFor(const std::string& name) {
  static std::random_device source;
  return "." + name + "." + std::to_string(source()) + ".tmp";
}

[[noreturn]] void raiseWriting(int error) {
  throw diskFailure(error, DiskAccess::writing);
}

// A name put into an append-only folder can never be taken out again, so no
// temporary name goes there.
void refuseAppendOnlyFolder(DiskAccess access) {
  const FileDescriptor folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  if (folder.isOpen() && ::ioctl(folder.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0) {
    throw diskFailure(EPERM, access);
  }
}

// Tries fresh hidden names beside `name` until `take` takes one: it gives
// true when it did, false when another process holds the name, and raises any
// other failure. Each name is noted before it is tried, so that no moment
// passes with a file there and not noted; one not taken is forgotten again at
// once.
template <class Take> std::string takeHiddenName(const std::string& name, DiskAccess access, Take take) {
  refuseAppendOnlyFolder(access);
  for (int attempt = 0; attempt < namingAttempts; ++attempt) {
    std::string hiddenName = hiddenNameFor(name);
    noteNamedTemporary(hiddenName);
    bool taken = false;
    try {
      taken = take(hiddenName);
    } catch (...) {
      forgetNamedTemporary();
      throw;
    }
    if (taken) {
      return hiddenName;
    }
    forgetNamedTemporary();
  }
  throw diskFailure(EEXIST, access);
}

} // namespace

PosixNewFile::PosixNewFile(FileDescriptor file, std::string hiddenName)
    : file_(std::move(file)), hiddenName_(std::move(hiddenName)) {}

std::unique_ptr<PosixNewFile> PosixNewFile::unnamed() {
  FileDescriptor file(::open(".", O_TMPFILE | newFileFlags, 0666));
  if (file.isOpen()) {
    return std::unique_ptr<PosixNewFile>(new PosixNewFile(std::move(file), {}));
  }
  // The file system has no unnamed files, or the system does not know them.
  // A folder that has been removed refuses them as not permitted, where a
  // named file tells what is wrong.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EPERM) {
    return nullptr;
  }
  throw diskFailure(errno, DiskAccess::creating);
}

std::unique_ptr<PosixNewFile> PosixNewFile::hiddenBeside(const std::string& name) {
  FileDescriptor file(-1);
  std::string hiddenName = takeHiddenName(name, DiskAccess::creating, [&file](const std::string& candidate) {
    FileDescriptor opened(::open(candidate.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | newFileFlags, 0666));
    if (!opened.isOpen()) {
      if (errno != EEXIST) {
        throw diskFailure(errno, DiskAccess::creating);
      }
      return false;
    }
    file = std::move(opened);
    return true;
  });
  return std::unique_ptr<PosixNewFile>(new PosixNewFile(std::move(file), std::move(hiddenName)));
}

PosixNewFile::~PosixNewFile() {
  file_.close();
  if (!placed_ && !hiddenName_.empty()) {
    ::unlink(hiddenName_.c_str());
    forgetNamedTemporary();
  }
}

void PosixNewFile::write(std::span<const std::uint8_t> bytes) {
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

void PosixNewFile::setPermissions(unsigned permissions) {
  if (::fchmod(file_.get(), static_cast<mode_t>(permissions)) != 0) {
    raiseWriting(errno);
  }
}

void PosixNewFile::flush() {
  while (::fsync(file_.get()) != 0) {
    if (errno != EINTR) {
      raiseWriting(errno);
    }
  }
}

// A link cannot replace a name, a rename can: where the name is taken, the
// unnamed file gets a hidden name first, for as short a time as it can.
void PosixNewFile::placeAs(const std::string& name) {
  if (hiddenName_.empty() && linkAs(name)) {
    try {
      closeFile();
    } catch (const Failure&) {
      ::unlink(name.c_str());
      throw;
    }
    placed_ = true;
    return;
  }
  if (hiddenName_.empty()) {
    linkUnderHiddenName(name);
  }
  closeFile();
  if (::rename(hiddenName_.c_str(), name.c_str()) != 0) {
    raiseWriting(errno);
  }
  placed_ = true;
  forgetNamedTemporary();
}

// False when the name is taken. Without /proc only a process allowed to link
// any open file can link it by its descriptor.
bool PosixNewFile::linkAs(const std::string& name) const {
  static const bool byProc = ::access("/proc/self/fd", X_OK) == 0;
  const int linked = byProc ? ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(file_.get())).c_str(), AT_FDCWD,
                                       name.c_str(), AT_SYMLINK_FOLLOW)
                            : ::linkat(file_.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
  if (linked == 0) {
    return true;
  }
  if (errno == EEXIST) {
    return false;
  }
  raiseWriting(errno);
}

void PosixNewFile::linkUnderHiddenName(const std::string& name) {
  hiddenName_ =
      takeHiddenName(name, DiskAccess::writing, [this](const std::string& candidate) { return linkAs(candidate); });
}

void PosixNewFile::closeFile() {
  if (const int error = file_.close(); error != 0) {
    raiseWriting(error);
  }
}

} // namespace colorsetup
