#pragma once

#include <cstdint>
#include <optional>

namespace colorsetup {

// The PC character set: the glyph that shows a character code, and the code
// of a typed Unicode character where the set has it.
char32_t glyphOf(std::uint8_t code);
std::optional<std::uint8_t> codeOf(char32_t character);

} // namespace colorsetup
