#include "terminal/escapeText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// One character of an outside text as it is shown, and the columns it takes
// at most. A character of three or four bytes in UTF-8 may be a wide one, so
// it counts as two: a text measured so never runs past its room, whatever
// the locale.
struct ShownCharacter {
  std::string text;
  std::size_t columns;
};

std::size_t columnsOf(std::string_view character) {
  return character.size() <= 2 ? 1 : 2;
}

std::vector<ShownCharacter> shownCharacters(std::string_view text) {
  std::vector<ShownCharacter> shown;
  while (!text.empty()) {
    const std::size_t length = characterLength(text);
    const std::string_view character = text.substr(0, length == 0 ? 1 : length);
    const bool escaped = length == 0 || isC1Control(character) || (length == 1 && isC0OrDelete(character[0]));
    ShownCharacter one{std::string(character), columnsOf(character)};
    if (escaped) {
      one.text.clear();
      appendEscaped(one.text, character);
      one.columns = one.text.size();
    } else if (character == "\\") {
      one = {"\\\\", 2};
    }
    shown.push_back(std::move(one));
    text.remove_prefix(character.size());
  }
  return shown;
}

} // namespace

std::string escapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const ShownCharacter& character : shownCharacters(text)) {
    out += character.text;
  }
  return out;
}

std::string escapeTextWithin(std::string_view text, std::size_t columns) {
  const std::vector<ShownCharacter> shown = shownCharacters(text);
  std::size_t width = 0;
  for (const ShownCharacter& character : shown) {
    width += character.columns;
  }
  if (width <= columns) {
    return escapeText(text);
  }
  constexpr std::string_view gap = "...";
  const std::size_t room = columns > gap.size() ? columns - gap.size() : 0;
  std::size_t tailColumns = room / 2;
  std::size_t headColumns = room - tailColumns;
  std::string head;
  for (auto character = shown.begin(); character->columns <= headColumns; ++character) {
    head += character->text;
    headColumns -= character->columns;
  }
  std::string tail;
  for (auto character = shown.rbegin(); character->columns <= tailColumns; ++character) {
    tail.insert(0, character->text);
    tailColumns -= character->columns;
  }
  return head + std::string(gap) + tail;
}

} // namespace colorsetup
