#pragma once

#include "ports/Disk.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace colorsetup {

// How much of a file an option names is read: more than any patch script or
// driver the program takes, so that a driver of 64 KB is seen as such.
inline constexpr std::size_t namedFileLimit = 0x10000;

// Reads a file an option names, up to that limit. A missing or unreadable
// file is refused with a message that names it as `what` ("the patch script
// newcolor.in") says.
std::vector<std::uint8_t> readNamedFile(Disk& disk, std::string_view name, std::string_view what);

} // namespace colorsetup
