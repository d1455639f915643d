/*
 * Finds the entries of the working directory that match a name without regard to case. Normally it
 * filters a full listing; where opening the directory fails with EACCES, it looks up a few likely
 * spellings one by one, drops repeats of one entry, and sends the rest through the same filter, so
 * both ways give the same order.
 */
#include "posix/spellingsInFolder.h"

#include "posix/spellingsOf.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace colorsetup {

namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

// Every name in the working directory; nothing where it may be entered but
// not read.
std::optional<std::vector<std::string>> folderNames(DiskAccess access) {
  const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir("."));
  if (!directory) {
    if (errno == EACCES) {
      return std::nullopt;
    }
    throw diskFailure(errno, access);
  }
  std::vector<std::string> names;
  for (;;) {
    // A null from readdir means either the end or a failure; only an errno cleared before each
    // call tells them apart after the loop.
    errno = 0;
    const dirent* entry = ::readdir(directory.get());
    if (entry == nullptr) {
      break;
    }
    names.emplace_back(entry->d_name);
  }
  if (errno != 0) {
    throw diskFailure(errno, access);
  }
  return names;
}

// Whatever stands under the name, a symbolic link not followed.
std::optional<FoundSpelling> lookFor(const std::string& name, DiskAccess access) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) == 0) {
    return FoundSpelling{name, status.st_dev, status.st_ino, status.st_nlink};
  }
  // Other errors leave it unknown whether the spelling exists, so they must not pass for absence.
  if (errno == ENOENT) {
    return std::nullopt;
  }
  throw diskFailure(errno, access);
}

} // namespace

Spellings spellingsInFolder(std::string_view name, DiskAccess access) {
  if (const auto names = folderNames(access)) {
    return {spellingsOf(name, *names), true};
  }
  std::vector<FoundSpelling> standing;
  for (const std::string& spelling : plainSpellings(name)) {
    if (auto found = lookFor(spelling, access)) {
      standing.push_back(std::move(*found));
    }
  }
  return {spellingsOf(name, separateEntries(standing)), false};
}

} // namespace colorsetup
