#include "keys/controlSequence.h"

#include "keys/pcKey.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace colorsetup {

namespace {

constexpr unsigned char escape = 0x1b;
constexpr unsigned char bell = 0x07;
constexpr unsigned char stringTerminator = 0x9c;
// A mouse report in xterm's first form: CSI M and three raw bytes.
constexpr std::size_t mouseReportBytes = 3;
// The modified key forms CSI 27 ; modifiers ; code ~ and CSI code ; modifiers u.
constexpr std::uint32_t modifiedKey = 27;
constexpr std::uint32_t beyondUnicode = 0x110000;

bool isParameter(char byte) {
  return byte >= 0x30 && byte <= 0x3f;
}

// The parameters of a key: at most three numbers, any of them left out.
struct Parameters {
  std::array<std::optional<std::uint32_t>, 3> values;
  std::size_t count = 0;
};

// Nothing for parameters no key sends: a private marker, an intermediate,
// a sub-parameter, more than three numbers.
std::optional<Parameters> readParameters(std::string_view body) {
  Parameters read;
  if (body.empty()) {
    return read;
  }
  read.count = 1;
  for (const char byte : body) {
    if (byte == ';') {
      if (++read.count > read.values.size()) {
        return std::nullopt;
      }
    } else if (byte >= '0' && byte <= '9') {
      auto& value = read.values.at(read.count - 1);
      value = std::min(10 * value.value_or(0) + static_cast<std::uint32_t>(byte - '0'), beyondUnicode);
    } else {
      return std::nullopt;
    }
  }
  return read;
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8.
std::optional<Modifiers> modifiersOf(const std::optional<std::uint32_t>& parameter) {
  if (!parameter) {
    return 0;
  }
  if (*parameter == 0 || *parameter > 16) {
    return std::nullopt;
  }
  return *parameter - 1;
}

Key keyOf(TerminalKey key, const std::optional<std::uint32_t>& modifierParameter) {
  const auto modifiers = modifiersOf(modifierParameter);
  return modifiers ? pcKeyOf(key, *modifiers) : refusedKey;
}

// A key given by its code: the C0 codes and DEL are the keys that type them.
Key keyOfCode(std::uint32_t code, const std::optional<std::uint32_t>& modifierParameter) {
  const auto modifiers = modifiersOf(modifierParameter);
  if (!modifiers) {
    return refusedKey;
  }
  switch (code) {
  case 0:
    return refusedKey;
  case 8:
  case 127:
    return pcKeyOf(TerminalKey::backspace, *modifiers);
  case 9:
    return pcKeyOf(TerminalKey::tab, *modifiers);
  case 13:
    return pcKeyOf(TerminalKey::enter, *modifiers);
  case 27:
    return pcKeyOf(TerminalKey::escape, *modifiers);
  default:
    break;
  }
  if (code < 0x20) {
    return pcCharacterOf(code + 0x40, *modifiers | ctrlHeld);
  }
  if (code >= 0x80 && code < 0xa0) {
    return refusedKey; // C1 controls are no keys
  }
  return pcCharacterOf(code, *modifiers);
}

// The finals that name a cursor key, Home or End, alike in CSI and SS3.
std::optional<TerminalKey> cursorKeyOf(char final) {
  switch (final) {
  case 'A':
    return TerminalKey::up;
  case 'B':
    return TerminalKey::down;
  case 'C':
    return TerminalKey::right;
  case 'D':
    return TerminalKey::left;
  case 'F':
    return TerminalKey::end;
  case 'H':
    return TerminalKey::home;
  default:
    return std::nullopt;
  }
}

// The VT220 editing keys, CSI number ~; 7 and 8 are rxvt's Home and End.
std::optional<TerminalKey> editingKeyOf(std::uint32_t number) {
  switch (number) {
  case 1:
  case 7:
    return TerminalKey::home;
  case 2:
    return TerminalKey::insert;
  case 3:
    return TerminalKey::del;
  case 4:
  case 8:
    return TerminalKey::end;
  case 5:
    return TerminalKey::pageUp;
  case 6:
    return TerminalKey::pageDown;
  default:
    return std::nullopt;
  }
}

Key tildeKey(const Parameters& parameters) {
  const auto& [number, modifiers, code] = parameters.values;
  if (number == modifiedKey && parameters.count == 3 && code) {
    return keyOfCode(*code, modifiers);
  }
  const auto key = number ? editingKeyOf(*number) : std::nullopt;
  return key && parameters.count <= 2 ? keyOf(*key, modifiers) : refusedKey;
}

// The first parameter of a modified cursor key is 1, as xterm sends it.
Key csiKey(std::string_view body, char final) {
  const auto parameters = readParameters(body);
  if (!parameters) {
    return refusedKey;
  }
  const auto& [first, second, third] = parameters->values;
  if (const auto key = cursorKeyOf(final); key && parameters->count <= 2) {
    return keyOf(*key, second);
  }
  switch (final) {
  case 'Z':
    return pcKeyOf(TerminalKey::tab, shiftHeld);
  case '~':
    return tildeKey(*parameters);
  case 'u':
    return first && parameters->count <= 2 ? keyOfCode(*first, second) : refusedKey;
  default:
    return refusedKey; // function keys, focus and other reports
  }
}

// The numeric keypad types what it shows, as SS3 j to y and X.
constexpr std::string_view keypadFinals = "jklmnopqrstuvwxyX";
constexpr std::string_view keypadCharacters = "*+,-./0123456789=";

// SS3 takes the modifier alone, as ESC O 5 D, or after a 1.
Key ss3Key(std::string_view body, char final) {
  const auto parameters = readParameters(body);
  if (!parameters || parameters->count > 2) {
    return refusedKey;
  }
  const auto& modifiers = parameters->values.at(parameters->count == 2 ? 1 : 0);
  if (const auto key = cursorKeyOf(final)) {
    return keyOf(*key, modifiers);
  }
  if (final == 'M') {
    return keyOf(TerminalKey::enter, modifiers);
  }
  const auto shown = keypadFinals.find(final);
  const auto held = modifiersOf(modifiers);
  if (shown == std::string_view::npos || !held) {
    return refusedKey; // F1 to F4, the keypad's middle key
  }
  return pcCharacterOf(static_cast<char32_t>(keypadCharacters[shown]), *held);
}

ControlSequence cutOff(ControlSequence::Kind kind, std::size_t length) {
  return {kind, length, std::nullopt};
}

ControlSequence whole(std::size_t length, Key key) {
  return {ControlSequence::Kind::parameters, length, key};
}

// Parameter and intermediate bytes, then a final.
ControlSequence readParametersAndFinal(std::string_view bytes, std::size_t bodyStart, bool csi) {
  std::size_t at = bodyStart;
  while (at < bytes.size() && isParameterOrIntermediate(bytes[at]) && (csi || isParameter(bytes[at]))) {
    ++at;
  }
  if (at == bytes.size()) {
    return cutOff(ControlSequence::Kind::parameters, at);
  }
  if (!isFinal(bytes[at])) {
    return whole(at, refusedKey);
  }
  const std::string_view body = bytes.substr(bodyStart, at - bodyStart);
  if (csi && bytes[at] == 'M' && body.empty()) {
    const std::size_t end = at + 1 + mouseReportBytes;
    return end <= bytes.size() ? whole(end, refusedKey) : cutOff(ControlSequence::Kind::parameters, bytes.size());
  }
  return whole(at + 1, csi ? csiKey(body, bytes[at]) : ss3Key(body, bytes[at]));
}

// A control string runs to ST (ESC \ or its C1 form) or, as xterm ends OSC,
// to BEL. An Esc that starts anything else ends it and starts the next key.
ControlSequence readString(std::string_view bytes, std::size_t bodyStart) {
  for (std::size_t at = bodyStart; at < bytes.size(); ++at) {
    if (endsControlString(bytes[at])) {
      return whole(at + 1, refusedKey);
    }
    if (byteAt(bytes, at) == escape && at + 1 < bytes.size()) {
      return whole(bytes[at + 1] == '\\' ? at + 2 : at, refusedKey);
    }
  }
  return cutOff(ControlSequence::Kind::string, bytes.size());
}

enum class Introduced : std::uint8_t { csi, ss3, string };

struct Introducer {
  Introduced what;
  std::size_t length;
};

std::optional<Introduced> introducedAfterEscape(char byte) {
  switch (byte) {
  case '[':
    return Introduced::csi;
  case 'O':
    return Introduced::ss3;
  case 'P':
  case ']':
  case 'X':
  case '^':
  case '_':
    return Introduced::string;
  default:
    return std::nullopt;
  }
}

std::optional<Introduced> introducedByC1(unsigned char byte) {
  switch (byte) {
  case 0x9b:
    return Introduced::csi;
  case 0x8f:
    return Introduced::ss3;
  case 0x90:
  case 0x9d:
    return Introduced::string;
  default:
    return std::nullopt;
  }
}

std::optional<Introducer> introducerOf(std::string_view bytes) {
  if (bytes.empty()) {
    return std::nullopt;
  }
  if (byteAt(bytes, 0) != escape) {
    const auto what = introducedByC1(byteAt(bytes, 0));
    return what ? std::optional<Introducer>({*what, 1}) : std::nullopt;
  }
  const auto what = bytes.size() > 1 ? introducedAfterEscape(bytes[1]) : std::nullopt;
  return what ? std::optional<Introducer>({*what, 2}) : std::nullopt;
}

} // namespace

bool isParameterOrIntermediate(char byte) {
  return byte >= 0x20 && byte <= 0x3f;
}

bool isFinal(char byte) {
  return byte >= 0x40 && byte <= 0x7e;
}

bool endsControlString(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code == bell || code == stringTerminator;
}

std::optional<ControlSequence> readControlSequence(std::string_view bytes) {
  const auto introducer = introducerOf(bytes);
  if (!introducer) {
    return std::nullopt;
  }
  switch (introducer->what) {
  case Introduced::csi:
    return readParametersAndFinal(bytes, introducer->length, true);
  case Introduced::ss3:
    return readParametersAndFinal(bytes, introducer->length, false);
  default:
    return readString(bytes, introducer->length);
  }
}

} // namespace colorsetup
