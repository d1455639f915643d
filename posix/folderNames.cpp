/*
 * Lists the current directory through a stream that the unique_ptr closes on return and on a throw
 * alike.
 */
#include "posix/folderNames.h"

#include <cerrno>
#include <dirent.h>
#include <memory>

namespace colorsetup {

namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

} // namespace

std::vector<std::string> folderNames(DiskAccess access) {
  const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir("."));
  if (!directory) {
    throw diskFailure(errno, access);
  }
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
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

} // namespace colorsetup
