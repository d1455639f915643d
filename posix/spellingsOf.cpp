#include "posix/spellingsOf.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <memory>

namespace colorsetup {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

struct DirectoryCloser {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

} // namespace

std::vector<std::string> spellingsOf(std::string_view name, DiskAccess access) {
  const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir("."));
  if (!directory) {
    throw diskFailure(errno, access);
  }
  std::vector<std::string> spellings;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(directory.get());
    if (entry == nullptr) {
      break;
    }
    if (sameIgnoringCase(entry->d_name, name)) {
      spellings.emplace_back(entry->d_name);
    }
  }
  if (errno != 0) {
    throw diskFailure(errno, access);
  }
  std::ranges::sort(spellings, [name](const std::string& a, const std::string& b) {
    return (a == name) != (b == name) ? a == name : a < b;
  });
  return spellings;
}

} // namespace colorsetup
