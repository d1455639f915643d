#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace colorsetup {

// The value of 1 to `maxDigits` hexadecimal digits in either letter case, and
// nothing else; no value for any other text.
std::optional<unsigned> parseHex(std::string_view digits, std::size_t maxDigits);

} // namespace colorsetup
