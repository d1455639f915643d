#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup::testing {

// A fresh folder for one run of the program, removed with everything in it
// when the test is over.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ScratchFolder(ScratchFolder&&) = delete;
  ScratchFolder& operator=(ScratchFolder&&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  void writeFile(std::string_view name, std::string_view bytes = {}) const;
  // The two files the program insists on, as empty stand-ins.
  void addPrerequisites() const;
  // The bytes of a file, or nothing when there is no such file.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> readFile(std::string_view name) const;
  // The names of everything in the folder, sorted.
  [[nodiscard]] std::vector<std::string> fileNames() const;

private:
  std::filesystem::path path_;
};

} // namespace colorsetup::testing
