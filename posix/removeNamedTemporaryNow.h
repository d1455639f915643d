#pragma once

#include <string_view>

namespace colorsetup {

// The one named temporary file that may stand in the working directory while
// a replacement is written, so that a dying process can take it away.
// Noting a name longer than any the replacement makes raises a failure.
void noteNamedTemporary(std::string_view name);
void forgetNamedTemporary() noexcept;

// Removes the noted temporary file, if there is one. Safe to call from a
// signal handler: it reads a fixed buffer and makes one system call.
void removeNamedTemporaryNow() noexcept;

} // namespace colorsetup
