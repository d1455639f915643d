/*
 * Searches the key strings one by one, for the longest that the bytes begin with or for one that
 * the bytes only begin.
 */
#include "keys/KeyStrings.h"

#include <algorithm>
#include <utility>

namespace colorsetup {

KeyStrings::KeyStrings(std::vector<KeyString> strings) : strings_(std::move(strings)) {}

const KeyString* KeyStrings::longestAtStart(std::string_view bytes) const {
  const KeyString* longest = nullptr;
  for (const KeyString& string : strings_) {
    // The strict comparison keeps the first of two equal strings.
    if (bytes.starts_with(string.bytes) && (longest == nullptr || string.bytes.size() > longest->bytes.size())) {
      longest = &string;
    }
  }
  return longest;
}

bool KeyStrings::startLonger(std::string_view bytes) const {
  return std::ranges::any_of(strings_, [bytes](const KeyString& string) {
    // A string equal to the bytes does not count as longer.
    return string.bytes.size() > bytes.size() && string.bytes.starts_with(bytes);
  });
}

} // namespace colorsetup
