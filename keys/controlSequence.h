#pragma once

#include "ports/Keyboard.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace colorsetup {

// What bytes that start with a control sequence (ECMA-48 CSI or SS3) or a
// control string (DCS, OSC and the like) make of it.
struct ControlSequence {
  enum class Kind : std::uint8_t { parameters, string };
  Kind kind = Kind::parameters;
  // Of the sequence; of all the bytes while they end inside it.
  std::size_t length = 0;
  // None while the bytes end inside it. A sequence interrupted by a byte
  // that has no place in it ends before that byte, refused.
  std::optional<Key> key;
};

// Nothing when the bytes do not start with an introducer: ESC [, ESC O,
// ESC P, ESC ], ESC X, ESC ^, ESC _, or one of the C1 controls CSI, SS3, DCS
// and OSC.
std::optional<ControlSequence> readControlSequence(std::string_view bytes);

// The end of the parameters of a sequence longer than any buffer: whether a
// byte that follows them belongs to them, and whether it is the final that
// ends them.
bool isParameterOrIntermediate(char byte);
bool isFinal(char byte);
// The same for a control string: whether a byte is one that ends it by
// itself, ST in its C1 form or, as xterm ends OSC, BEL.
bool endsControlString(char byte);

// The byte at `at`, as the unsigned value the tables of codes are in.
inline unsigned char byteAt(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

} // namespace colorsetup
