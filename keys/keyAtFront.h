#pragma once

#include "keys/KeyStrings.h"
#include "keys/controlSequence.h"
#include "ports/Keyboard.h"
#include "terminal/Charset.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace colorsetup {

// How the bytes at the front of the input are read.
struct KeyReading {
  const KeyStrings& keyStrings;
  // For a terminal that types in a single-byte character set rather than in
  // UTF-8; the control bytes 0 to 31 and 127 are keys of their own and not
  // looked up.
  const TypedCodes* charset = nullptr; // nullptr: UTF-8
  // Whether more bytes may still come. Once none come, bytes that end inside
  // a key are that key as far as it goes: a lone Esc is Esc, anything else a
  // refused key.
  bool moreMayCome = true;
};

struct FrontKey {
  // Of the key; of all the bytes while they end inside it.
  std::size_t length = 0;
  // None while the bytes end inside it.
  std::optional<Key> key;
  // What a key that is not whole yet is, where it is a control sequence
  // or a control string, which may be longer than any buffer.
  std::optional<ControlSequence::Kind> unfinished;
};

// The first key that `bytes` (not empty) make.
FrontKey keyAtFront(std::string_view bytes, const KeyReading& reading);

} // namespace colorsetup
