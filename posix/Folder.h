#pragma once

#include "posix/diskFailure.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace colorsetup {

// A file being written for a folder, not yet there under its name. Dropped
// before it is in place, it leaves nothing behind.
class NewFile {
public:
  virtual ~NewFile() = default;
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  virtual void setPermissions(unsigned permissions) = 0;
  // Brings what was written to the disk.
  virtual void flush() = 0;
  // Puts the file under `name` in one step, in place of anything of that name.
  virtual void placeAs(const std::string& name) = 0;
};

// What stands under a name, a symbolic link not followed.
struct FolderEntry {
  enum class Kind : std::uint8_t { file, folder, other };
  Kind kind;
  unsigned permissions;
};

// The folder a replacement goes to. Every operation raises the disk's
// failure.
class Folder {
public:
  virtual ~Folder() = default;
  // A new file to take the place of `name`.
  virtual std::unique_ptr<NewFile> createFile(const std::string& name) = 0;
  // The spellings of `name` that stand in the folder, the exact one first.
  virtual std::vector<std::string> spellings(const std::string& name) = 0;
  // Nothing where the name is free.
  virtual std::optional<FolderEntry> entry(const std::string& name, DiskAccess access) = 0;
  // A name that is already gone is no failure.
  virtual void remove(const std::string& name) = 0;
  // Takes hold of the folder itself, so that it can be synced after changes
  // that must not be risked when it cannot.
  virtual void openForSync() = 0;
  // Brings the folder's entries as they stand to the disk.
  virtual void sync() = 0;
};

} // namespace colorsetup
