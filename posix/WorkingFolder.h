/*
 * Reaches the working directory through relative names; openForSync takes the descriptor that sync
 * later flushes and closes, and with none open sync flushes every file system instead.
 */
#pragma once

#include "posix/FileDescriptor.h"
#include "posix/Folder.h"

namespace colorsetup {

// The working directory, through the system's calls.
class WorkingFolder : public Folder {
public:
  std::unique_ptr<NewFile> createFile(const std::string& name) override;
  std::vector<std::string> spellings(const std::string& name) override;
  std::optional<FolderEntry> entry(const std::string& name, DiskAccess access) override;
  void remove(const std::string& name) override;
  void openForSync() override;
  void sync() override;

private:
  FileDescriptor folder_{-1};
};

} // namespace colorsetup
