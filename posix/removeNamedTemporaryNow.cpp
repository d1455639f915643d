#include "posix/removeNamedTemporaryNow.h"

#include "posix/diskFailure.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace colorsetup {

namespace {

// Written only while nothing is noted, so a handler never sees half a name.
std::array<char, 256> noted{};
std::atomic<bool> isNoted{false};

static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

} // namespace

void noteNamedTemporary(std::string_view name) {
  if (name.size() >= noted.size()) {
    throw diskFailure(ENAMETOOLONG, DiskAccess::writing);
  }
  isNoted.store(false);
  *std::ranges::copy(name, noted.begin()).out = '\0';
  isNoted.store(true);
}

void forgetNamedTemporary() noexcept {
  isNoted.store(false);
}

void removeNamedTemporaryNow() noexcept {
  if (isNoted.load()) {
    const int savedError = errno;
    ::unlink(noted.data());
    errno = savedError;
  }
}

} // namespace colorsetup
