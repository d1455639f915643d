#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace colorsetup {

// The bytes that show each PC character on the terminal.
using GlyphBytes = std::array<std::string, 256>;
// The PC character each byte typed stands for, 0 where the PC set lacks the
// character. The control bytes stand for the control codes.
using TypedCodes = std::array<std::uint8_t, 256>;

// The PC character set in the terminal's character set, both ways. A
// character the terminal's set lacks goes out as '?', and nothing that goes
// out holds a control byte: in 0x80 to 0x9F many terminals take one for the
// start of a control string that swallows what follows.
struct Charset {
  GlyphBytes glyphs;
  // Nothing for UTF-8, which the keyboard decodes as it comes.
  std::optional<TypedCodes> typed;
};

// For the codeset of LC_CTYPE, as setlocale has chosen it.
Charset charsetOfLocale();
// For a codeset by the name iconv knows it by; one it does not know is taken
// for ASCII.
Charset charsetNamed(std::string_view codeset);
// The glyphs in UTF-8.
GlyphBytes utf8Glyphs();

} // namespace colorsetup
