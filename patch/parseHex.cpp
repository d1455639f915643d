/*
 * Parsing must stop exactly at the end of the text, so "1G", "0x1F" and a leading sign or blank
 * give no value.
 */
#include "patch/parseHex.h"

#include <charconv>

namespace colorsetup {

std::optional<unsigned> parseHex(std::string_view digits, std::size_t maxDigits) {
  if (digits.empty() || digits.size() > maxDigits) {
    return std::nullopt;
  }
  unsigned value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stopped, error] = std::from_chars(digits.data(), end, value, 16);
  if (error != std::errc() || stopped != end) {
    return std::nullopt;
  }
  return value;
}

} // namespace colorsetup
