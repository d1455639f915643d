#pragma once

#include "ports/Disk.h"
#include "posix/FileDescriptor.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace colorsetup {

// A hidden file beside the one it replaces, renamed over it on commit, so that
// the old file stays whole until the new one is complete on disk. A symbolic
// link in the way is replaced, never followed.
class PosixReplacementFile : public ReplacementFile {
public:
  explicit PosixReplacementFile(std::string name);
  ~PosixReplacementFile() override;
  PosixReplacementFile(const PosixReplacementFile&) = delete;
  PosixReplacementFile& operator=(const PosixReplacementFile&) = delete;
  PosixReplacementFile(PosixReplacementFile&&) = delete;
  PosixReplacementFile& operator=(PosixReplacementFile&&) = delete;

  void writeBytes(std::span<const std::uint8_t> bytes) override;
  void commit() override;

private:
  struct stat flushAndClose();
  [[nodiscard]] bool nameIsTaken() const;
  void removeOtherSpellings(const std::vector<std::string>& spellings, const struct stat& placed) const;

  std::string name_;
  std::string temporaryName_;
  FileDescriptor file_{-1};
  bool inPlace_ = false;
};

} // namespace colorsetup
