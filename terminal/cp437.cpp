#include "terminal/cp437.h"

#include <string_view>

namespace colorsetup {

namespace {

// Codes 0 and 255 show as blanks: neither has a visible glyph.
constexpr std::u32string_view glyphs = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
                                       U" !\"#$%&'()*+,-./0123456789:;<=>?"
                                       U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                                       U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
                                       U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                                       U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                                       U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                                       U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";

static_assert(glyphs.size() == 256);

constexpr char32_t noBreakSpace = U'\u00A0';

} // namespace

char32_t glyphOf(std::uint8_t code) {
  return glyphs[code];
}

std::optional<std::uint8_t> codeOf(char32_t character) {
  if (character == noBreakSpace) {
    return 255;
  }
  // Code 0 is a blank on the screen but cannot be typed; a typed blank is 32.
  for (std::size_t code = 1; code < 255; ++code) {
    if (glyphs[code] == character) {
      return static_cast<std::uint8_t>(code);
    }
  }
  return std::nullopt;
}

} // namespace colorsetup
