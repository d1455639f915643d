#pragma once

#include "ports/Disk.h"
#include "posix/Folder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace colorsetup {

// A new file that takes the place of a named one in a folder in one step,
// once it is complete on the disk, so that the old file stays whole until
// then. A symbolic link in the way is replaced, never followed. Afterwards it
// is the one file of that name in any letter case, and the folder is synced.
class FolderReplacementFile : public ReplacementFile {
public:
  FolderReplacementFile(Folder& folder, std::string name);

  void writeBytes(std::span<const std::uint8_t> bytes) override;
  void commit() override;

private:
  [[nodiscard]] std::optional<unsigned> oldPermissions(const std::vector<std::string>& spellings) const;
  void removeSeparateSpellings(bool nameWasTaken);

  Folder& folder_;
  std::string name_;
  std::unique_ptr<NewFile> file_;
  bool newFileTakenBack_ = false; // after it was put in place, so the folder is as it was
};

} // namespace colorsetup
