#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace colorsetup {

// A file the program knows by name. Messages show the name as the operator
// knows it; the disk is handed it in lower case and matches it in any case.
class FileName {
public:
  consteval explicit FileName(std::string_view name) : length_(name.size()) {
    if (name.size() > longest) {
      throw "a file name of the default drive has at most eight letters, a dot and three more";
    }
    for (std::size_t at = 0; at < name.size(); ++at) {
      const char letter = name[at];
      shown_.at(at) = letter;
      onDisk_.at(at) = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
  }

  [[nodiscard]] constexpr std::string_view shown() const { return {shown_.data(), length_}; }
  [[nodiscard]] constexpr std::string_view onDisk() const { return {onDisk_.data(), length_}; }

private:
  static constexpr std::size_t longest = 12;
  std::array<char, longest> shown_{};
  std::array<char, longest> onDisk_{};
  std::size_t length_;
};

inline constexpr FileName debuggerFile{"DEBUG.COM"};
inline constexpr FileName driverFile{"IBM0COLO.DRV"};
inline constexpr FileName scriptFile{"newcolor.in"};
inline constexpr FileName copyFile{"TD.DRV"};

} // namespace colorsetup
