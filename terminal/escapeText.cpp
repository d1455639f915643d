#include "terminal/escapeText.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace colorsetup {

namespace {

bool isContinuation(std::uint8_t byte) {
  return (byte & 0xC0U) == 0x80U;
}

// The length of the well-formed UTF-8 character at the start of `text`, or 0
// where it is not one: overlong forms, surrogates and values past U+10FFFF
// included, as in the table of well-formed sequences of the Unicode standard.
std::size_t characterLength(std::string_view text) {
  const auto byte = [&](std::size_t index) { return static_cast<std::uint8_t>(text[index]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint8_t secondLow = 0x80;
  std::uint8_t secondHigh = 0xBF;
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    secondLow = lead == 0xE0 ? 0xA0 : 0x80;
    secondHigh = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    secondLow = lead == 0xF0 ? 0x90 : 0x80;
    secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < secondLow || byte(1) > secondHigh) {
    return 0;
  }
  for (std::size_t index = 2; index < length; ++index) {
    if (!isContinuation(byte(index))) {
      return 0;
    }
  }
  return length;
}

// U+0080 to U+009F, the C1 controls: ESC's eight-bit stand-ins such as CSI.
bool isC1Control(std::string_view character) {
  return character.size() == 2 && static_cast<std::uint8_t>(character[0]) == 0xC2 &&
         static_cast<std::uint8_t>(character[1]) <= 0x9F;
}

bool isC0OrDelete(char character) {
  const auto code = static_cast<std::uint8_t>(character);
  return code < 0x20 || code == 0x7F;
}

void appendEscaped(std::string& out, std::string_view bytes) {
  constexpr std::array<char, 16> digits{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  for (const char byte : bytes) {
    const auto code = static_cast<std::uint8_t>(byte);
    out += "\\x";
    out += digits.at(code >> 4U);
    out += digits.at(code & 0x0FU);
  }
}

} // namespace

std::string escapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = characterLength(text);
    const std::string_view character = text.substr(0, length == 0 ? 1 : length);
    if (length == 0 || isC1Control(character) || (length == 1 && isC0OrDelete(character[0]))) {
      appendEscaped(out, character);
    } else if (character == "\\") {
      out += "\\\\";
    } else {
      out += character;
    }
    text.remove_prefix(character.size());
  }
  return out;
}

} // namespace colorsetup
