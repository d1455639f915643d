/*
 * Takes digits from the lowest up, putting each in front, then pads: 10 gives "A", then "0A".
 */
#include "patch/hexByte.h"

#include <stdexcept>

namespace colorsetup {

std::string hexByte(int value) {
  if (value < 0 || value > 255) {
    throw std::out_of_range("hexByte: " + std::to_string(value) + " is not a byte");
  }
  constexpr const char* digits = "0123456789ABCDEF";
  std::string text;
  // Runs at least once, so 0 gets a digit.
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  if (text.size() < 2) {
    text.insert(text.begin(), '0');
  }
  return text;
}

} // namespace colorsetup
