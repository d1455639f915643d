#pragma once

#include <filesystem>
#include <string>

namespace colorsetup::bench {

// All of a file's bytes; empty where it cannot be read.
std::string readWhole(const std::filesystem::path& path);

} // namespace colorsetup::bench
