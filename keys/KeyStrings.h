#pragma once

#include "ports/Keyboard.h"

#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

// The bytes one key of the terminal sends, and the PC key it stands for:
// refused for the keys the PC keyboard lacks.
struct KeyString {
  std::string bytes;
  Key key;
};

// The key strings of one terminal, for finding the one the bytes typed so
// far start with.
class KeyStrings {
public:
  KeyStrings() = default;
  // Where two keys send the same bytes, the first one given counts.
  explicit KeyStrings(std::vector<KeyString> strings);

  // The longest key string that `bytes` start with, if any.
  [[nodiscard]] const KeyString* longestAtStart(std::string_view bytes) const;
  // Whether `bytes` are the start of a longer key string, so that more of
  // them may make a key of their own.
  [[nodiscard]] bool startLonger(std::string_view bytes) const;

private:
  std::vector<KeyString> strings_;
};

} // namespace colorsetup
