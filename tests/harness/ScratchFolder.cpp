/*
 * Gives a test a uniquely named folder under the system's temporary directory, and helpers to fill
 * it and look at what a program left there. The constructor creates the folder and the destructor
 * removes it, so paths taken from it are good only while the object lives.
 */
#include "ScratchFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace colorsetup::testing {

namespace {

std::filesystem::path makeTemporaryFolder() {
  // mkdtemp replaces the six X's in place, so afterwards the string holds the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "colorsetup-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  return pattern;
}

} // namespace

ScratchFolder::ScratchFolder() : path_(makeTemporaryFolder()) {}

ScratchFolder::~ScratchFolder() {
  // The error code keeps remove_all from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::writeFile(std::string_view name, std::string_view bytes) const {
  std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing brings out write errors while they can still be reported; a failed open ends here
  // too.
  if (!file.flush()) {
    throw std::runtime_error("cannot write " + (path_ / name).string());
  }
}

void ScratchFolder::addPrerequisites() const {
  writeFile("DEBUG.COM");
  writeFile("IBM0COLO.DRV");
}

std::optional<std::vector<std::uint8_t>> ScratchFolder::readFile(std::string_view name) const {
  std::ifstream file(path_ / name, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  // These iterators skip no whitespace, so every byte arrives; an empty file gives an empty
  // vector, not nullopt.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> ScratchFolder::fileNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting makes lists comparable.
  std::ranges::sort(names);
  return names;
}

} // namespace colorsetup::testing
