#include "keys/keyAtFront.h"

#include "keys/pcKey.h"

#include <array>

namespace colorsetup {

namespace {

constexpr char escape = '\x1b';
constexpr unsigned char del = 0x7f;
constexpr char32_t lastCodePoint = 0x10FFFF;

FrontKey whole(std::size_t length, Key key) {
  return {length, key, std::nullopt};
}

FrontKey unfinished(std::string_view bytes, std::optional<ControlSequence::Kind> kind = std::nullopt) {
  return {bytes.size(), std::nullopt, kind};
}

// A control byte types the PC control code of the same number; DEL is
// what the terminal's Backspace sends.
Key controlKey(unsigned char byte) {
  if (byte == del) {
    return pcKeyOf(TerminalKey::backspace, 0);
  }
  return byte == 0 ? refusedKey : Key::character(byte); // Ctrl+Space types code 0, which nothing can
}

bool isControl(unsigned char byte) {
  return byte < 0x20 || byte == del;
}

// The length UTF-8 gives a character by its first byte; 0 for a byte that
// cannot start one. The five- and six-byte forms of the first UTF-8 are
// read whole, so that they make one refused key.
std::size_t utf8Length(unsigned char first) {
  if (first < 0x80) {
    return 1;
  }
  if (first < 0xc0 || first > 0xfd) {
    return 0;
  }
  std::size_t length = 2;
  for (unsigned bit = 0x20; (first & bit) != 0; bit >>= 1U) {
    ++length;
  }
  return length;
}

char32_t smallestOfLength(std::size_t length) {
  constexpr std::array<char32_t, 7> smallest{0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  return smallest.at(length);
}

// A character as UTF-8 spells it; overlong forms, surrogates and values
// beyond Unicode are refused.
FrontKey utf8Character(std::string_view bytes) {
  const std::size_t length = utf8Length(byteAt(bytes, 0));
  if (length <= 1) {
    return whole(1, length == 1 ? pcCharacterOf(byteAt(bytes, 0), 0) : refusedKey);
  }
  auto value = static_cast<char32_t>(byteAt(bytes, 0) & (0x7fU >> length));
  for (std::size_t at = 1; at < length; ++at) {
    if (at == bytes.size()) {
      return unfinished(bytes);
    }
    if ((byteAt(bytes, at) & 0xc0U) != 0x80) {
      return whole(at, refusedKey); // the byte that breaks it starts the next key
    }
    value = (value << 6U) | (byteAt(bytes, at) & 0x3fU);
  }
  const bool valid = value >= smallestOfLength(length) && value <= lastCodePoint && (value < 0xd800 || value > 0xdfff);
  return whole(length, valid ? pcCharacterOf(value, 0) : refusedKey);
}

// A key string of the terminal or a control sequence; nothing where the
// bytes start neither. The terminal's own key strings say where their keys
// end, past a final as the Linux console's ESC [ [ A for F1 or before one as
// rxvt's ESC [ 3 $ for Shift+Del, and what they are. Where a key string
// names a key the PC lacks, a sequence of the same bytes may still be a PC
// key: the keypad types its digits.
std::optional<FrontKey> sequence(std::string_view bytes, const KeyReading& reading) {
  if (reading.moreMayCome && reading.keyStrings.startLonger(bytes)) {
    return unfinished(bytes);
  }
  const KeyString* known = reading.keyStrings.longestAtStart(bytes);
  const auto read = readControlSequence(bytes);
  if (known != nullptr) {
    const bool sameBytes = read && read->key && read->length == known->bytes.size();
    return whole(known->bytes.size(), known->key == refusedKey && sameBytes ? *read->key : known->key);
  }
  if (!read) {
    return std::nullopt;
  }
  return FrontKey{read->length, read->key, read->key ? std::nullopt : std::optional(read->kind)};
}

FrontKey keyAfterEscape(std::string_view bytes, const KeyReading& reading, bool altAllowed);

// Any other byte: a control, or a character in the terminal's character set.
FrontKey plainKey(std::string_view bytes, const KeyReading& reading) {
  const unsigned char first = byteAt(bytes, 0);
  if (isControl(first)) {
    return whole(1, controlKey(first));
  }
  if (reading.charset != nullptr && reading.charset->at(first) != 0) {
    return whole(1, Key::character(reading.charset->at(first)));
  }
  // Where no character is, a C1 control may introduce a sequence.
  if (const auto read = first >= 0x80 ? sequence(bytes, reading) : std::nullopt) {
    return *read;
  }
  return reading.charset != nullptr ? whole(1, refusedKey) : utf8Character(bytes);
}

FrontKey keyAt(std::string_view bytes, const KeyReading& reading, bool altAllowed) {
  return bytes.front() == escape ? keyAfterEscape(bytes, reading, altAllowed) : plainKey(bytes, reading);
}

// An Esc that starts no sequence is Esc when nothing follows it in time, and
// otherwise makes the key after it an Alt key, which the PC refuses: one
// key, however long. An Esc after that one is Esc itself.
FrontKey keyAfterEscape(std::string_view bytes, const KeyReading& reading, bool altAllowed) {
  if (const auto read = sequence(bytes, reading)) {
    return *read;
  }
  if (bytes.size() == 1) {
    return reading.moreMayCome ? unfinished(bytes) : whole(1, pcKeyOf(TerminalKey::escape, 0));
  }
  if (!altAllowed) {
    return whole(1, pcKeyOf(TerminalKey::escape, 0));
  }
  const FrontKey altered = keyAt(bytes.substr(1), reading, false);
  return altered.key ? whole(1 + altered.length, refusedKey) : FrontKey{bytes.size(), std::nullopt, altered.unfinished};
}

} // namespace

FrontKey keyAtFront(std::string_view bytes, const KeyReading& reading) {
  FrontKey front = keyAt(bytes, reading, true);
  if (!front.key && !reading.moreMayCome) {
    front = whole(bytes.size(), refusedKey); // a key cut off
  }
  return front;
}

} // namespace colorsetup
