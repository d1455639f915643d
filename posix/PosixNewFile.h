#pragma once

#include "posix/FileDescriptor.h"
#include "posix/Folder.h"

#include <memory>
#include <string>

namespace colorsetup {

// A new file in the working directory. Unnamed where the file system allows
// it, so that it is named only once it is complete; otherwise under a hidden
// name beside the file it replaces, noted for a dying process to remove.
class PosixNewFile : public NewFile {
public:
  // Nothing where the file system refuses unnamed files.
  static std::unique_ptr<PosixNewFile> unnamed();
  static std::unique_ptr<PosixNewFile> hiddenBeside(const std::string& name);

  ~PosixNewFile() override;
  PosixNewFile(const PosixNewFile&) = delete;
  PosixNewFile& operator=(const PosixNewFile&) = delete;
  PosixNewFile(PosixNewFile&&) = delete;
  PosixNewFile& operator=(PosixNewFile&&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  void setPermissions(unsigned permissions) override;
  void flush() override;
  void placeAs(const std::string& name) override;

private:
  PosixNewFile(FileDescriptor file, std::string hiddenName);

  [[nodiscard]] bool linkAs(const std::string& name) const;
  void linkUnderHiddenName(const std::string& name);
  void closeFile();

  FileDescriptor file_;
  std::string hiddenName_; // empty while the file has no name
  bool placed_ = false;
};

} // namespace colorsetup
