#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace colorsetup {

// An open file descriptor, closed at the latest when this goes.
class FileDescriptor {
public:
  explicit FileDescriptor(int descriptor) noexcept : descriptor_(descriptor) {}
  ~FileDescriptor() { close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }

  [[nodiscard]] int get() const noexcept { return descriptor_; }
  [[nodiscard]] bool isOpen() const noexcept { return descriptor_ >= 0; }

  // Closes now: 0, or the error number. An interrupted close has still
  // closed the descriptor on Linux, and retrying could close another's.
  int close() noexcept {
    if (descriptor_ < 0) {
      return 0;
    }
    const int result = ::close(std::exchange(descriptor_, -1));
    return result == 0 || errno == EINTR ? 0 : errno;
  }

private:
  int descriptor_;
};

} // namespace colorsetup
