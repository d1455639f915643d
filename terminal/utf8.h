#pragma once

#include <string>

namespace colorsetup {

// Appends the UTF-8 bytes of one Unicode character.
void appendUtf8(std::string& out, char32_t character);

} // namespace colorsetup
