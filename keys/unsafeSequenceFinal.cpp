#include "keys/unsafeSequenceFinal.h"

#include <algorithm>
#include <array>
#include <utility>

namespace colorsetup {

namespace {

constexpr char escape = '\x1b';
constexpr char singleByteCsi = '\x9b';
// The finals of libtermkey's cursor and function key sequences.
constexpr std::string_view keyFinals = "ABCDEFHPQRSZ";
// libtermkey stops reading parameters after this many separators.
constexpr int mostSeparators = 16;
// The modified key form CSI 27 ; modifiers ; code ~.
constexpr long modifiedKey = 27;

// libtermkey ends a sequence at the first byte from 0x40 to 0x7F.
bool isFinal(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x40 && value <= 0x7f;
}

bool isIntermediate(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x20 && value <= 0x2f;
}

// Where the control sequence that the next key is starts, and the length of
// its introducer. An Esc before a key makes it the Alt form of that key,
// unless the Esc itself introduces a sequence or a string.
std::optional<std::pair<std::size_t, std::size_t>> sequenceStart(std::string_view held) {
  for (std::size_t at = 0; at < held.size(); ++at) {
    if (held[at] == singleByteCsi) {
      return std::pair{at, std::size_t{1}};
    }
    if (held[at] != escape || at + 1 == held.size()) {
      return std::nullopt;
    }
    const char next = held[at + 1];
    if (next == '[') {
      return std::pair{at, std::size_t{2}};
    }
    if (next == 'O' || next == 'P' || next == ']') {
      return std::nullopt; // a keypad key or a string
    }
  }
  return std::nullopt;
}

// The parameters as libtermkey reads them: it takes one leading private
// marker apart, stops at an intermediate byte or after too many separators,
// and counts a last field only when it has digits. Of the values only those
// it may take for a code point matter, and only up to the last code point:
// a longer number overflows where libtermkey adds it up.
struct Parameters {
  static constexpr long lastCodePoint = 0x10FFFF;
  static constexpr long tooLarge = lastCodePoint + 1;
  bool privateMarker = false;
  bool intermediate = false;
  int count = 0;
  std::array<std::optional<long>, 3> values; // the first three fields, where given
};

Parameters readParameters(std::string_view body) {
  Parameters read;
  if (!body.empty() && body.front() >= '<' && body.front() <= '?') {
    read.privateMarker = true;
    body.remove_prefix(1);
  }
  bool digits = false;
  for (const char byte : body) {
    if (byte >= '0' && byte <= '9') {
      if (read.count < static_cast<int>(read.values.size())) {
        auto& value = read.values.at(static_cast<std::size_t>(read.count));
        value = std::min(10 * value.value_or(0) + (byte - '0'), Parameters::tooLarge);
      }
      digits = true;
    } else if (byte == ';') {
      digits = false;
      if (++read.count > mostSeparators) {
        return read;
      }
    } else if (isIntermediate(byte)) {
      read.intermediate = true;
      break;
    }
  }
  read.count += digits ? 1 : 0;
  return read;
}

bool isCodePoint(const std::optional<long>& value) {
  return value && *value <= Parameters::lastCodePoint;
}

// A key final after a private marker or an intermediate sends libtermkey
// past its tables; so does a code point it cannot hold. A function key
// without a number, the modified key without its code, and CSI u without a
// code point make it read parameters it was never given.
bool isMishandled(const Parameters& parameters, char final) {
  if (keyFinals.find(final) != std::string_view::npos) {
    return parameters.privateMarker || parameters.intermediate;
  }
  if (final == '~') {
    const bool modified = parameters.values[0] == modifiedKey;
    return parameters.count == 0 || (modified && (parameters.count < 3 || !isCodePoint(parameters.values[2])));
  }
  return final == 'u' && !isCodePoint(parameters.values[0]);
}

} // namespace

std::optional<std::size_t> unsafeSequenceFinal(std::string_view held) {
  const auto start = sequenceStart(held);
  if (!start) {
    return std::nullopt;
  }
  const std::size_t bodyStart = start->first + start->second;
  const std::size_t length = sequenceRestLength(held.substr(bodyStart));
  if (length == 0 || !isFinal(held[bodyStart + length - 1])) {
    return std::nullopt; // still waiting for its final
  }
  const std::size_t final = bodyStart + length - 1;
  if (!isMishandled(readParameters(held.substr(bodyStart, length - 1)), held[final])) {
    return std::nullopt;
  }
  return final;
}

std::size_t sequenceRestLength(std::string_view afterIntroducer) {
  for (std::size_t at = 0; at < afterIntroducer.size(); ++at) {
    if (isFinal(afterIntroducer[at])) {
      return at + 1;
    }
  }
  return afterIntroducer.size();
}

} // namespace colorsetup
