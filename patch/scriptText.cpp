/*
 * Trimming returns a view into its argument, while the other two helpers build new strings.
 */
#include "patch/scriptText.h"

#include <algorithm>

namespace colorsetup {

std::string_view withoutBlanksAround(std::string_view text) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Changes only the letters a to z, whatever the locale; other bytes pass through.
std::string upperCase(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(),
                         [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return result;
}

std::string quotedLine(std::string_view line) {
  constexpr std::size_t longest = 60;
  // Appended piece by piece: GCC 12 at -O3 takes `"\"" + std::string(...)` for an overlapping copy.
  std::string quoted(1, '"');
  // A line of 61 characters shows its first 60 and then the dots, which stand outside the closing
  // quote.
  quoted.append(line.substr(0, longest));
  quoted.append(line.size() > longest ? "\"..." : "\"");
  return quoted;
}

} // namespace colorsetup
