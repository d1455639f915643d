#include "posix/FolderReplacementFile.h"

#include "posix/diskFailure.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace colorsetup {

// A folder in the way is found when the file is created, not only when it is
// put in place.
FolderReplacementFile::FolderReplacementFile(Folder& folder, std::string name)
    : folder_(folder), name_(std::move(name)) {
  const std::optional<FolderEntry> standing = folder_.entry(name_, DiskAccess::creating);
  if (standing && standing->kind == FolderEntry::Kind::folder) {
    throw diskFailure(EISDIR, DiskAccess::creating);
  }
  file_ = folder_.createFile(name_);
}

void FolderReplacementFile::writeBytes(std::span<const std::uint8_t> bytes) {
  file_->write(bytes);
}

// Everything that can fail short of the folder's sync and the removal of
// other spellings is done before the file is put in place, while the old one
// still stands as it was. Putting it in place is the point of no return: a
// failure after it is told apart, unless the new file was taken away again.
void FolderReplacementFile::commit() {
  const std::vector<std::string> before = folder_.spellings(name_);
  if (const std::optional<unsigned> permissions = oldPermissions(before)) {
    file_->setPermissions(*permissions);
  }
  file_->flush();
  folder_.openForSync();
  file_->placeAs(name_);
  try {
    const bool nameWasTaken = !before.empty() && before.front() == name_;
    if (before.size() > (nameWasTaken ? 1U : 0U)) {
      removeSeparateSpellings(nameWasTaken);
    }
    folder_.sync();
  } catch (const Failure& failure) {
    if (newFileTakenBack_) {
      throw;
    }
    throw FailureAfterReplacing(failure.what());
  }
}

// Those of the old file, in whichever spelling it stands.
std::optional<unsigned> FolderReplacementFile::oldPermissions(const std::vector<std::string>& spellings) const {
  for (const std::string& spelling : spellings) {
    const std::optional<FolderEntry> old = folder_.entry(spelling, DiskAccess::writing);
    if (old && old->kind == FolderEntry::Kind::file) {
      return old->permissions;
    }
  }
  return std::nullopt;
}

// Where the file system folds case, the new file may now stand under an old
// spelling, and it is the one entry of the name: only a listing that shows
// the exact name and others beside it shows other files.
void FolderReplacementFile::removeSeparateSpellings(bool nameWasTaken) {
  const std::vector<std::string> after = folder_.spellings(name_);
  if (after.empty() || after.front() != name_) {
    return;
  }
  for (auto other = std::next(after.begin()); other != after.end(); ++other) {
    try {
      folder_.remove(*other);
    } catch (const Failure&) {
      // The new file must not stand beside an old one it failed to replace.
      // Where it took the place of a file of its own name, that one is gone.
      if (!nameWasTaken) {
        try {
          folder_.remove(name_);
          newFileTakenBack_ = true;
        } catch (const Failure&) {
          // What stands is reported all the same.
        }
      }
      throw;
    }
  }
}

} // namespace colorsetup
