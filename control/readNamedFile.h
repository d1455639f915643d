#pragma once

#include "patch/FileRefused.h"
#include "ports/Disk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

// How much of a file an option names is read: more than any patch script or
// driver the program takes, so that a driver of 64 KB is seen as such.
inline constexpr std::size_t namedFileLimit = 0x10000;

// Every message about a file takes one form: 'NAME': reason.
std::string aboutFile(std::string_view shownName, std::string_view reason);
FileRefused refusalOf(std::string_view shownName, std::string_view reason);

// Reads a file, up to that limit. A missing or unreadable file is refused
// with the disk's reason, naming the file as `shownName`.
std::vector<std::uint8_t> readNamedFile(Disk& disk, std::string_view name, std::string_view shownName);

} // namespace colorsetup
