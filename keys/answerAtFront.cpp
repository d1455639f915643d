/*
 * Finds a colour report or device attributes at the front of the bytes: readControlSequence
 * measures the sequence, then two predicates judge that stretch alone.
 */
#include "keys/answerAtFront.h"

#include "keys/controlSequence.h"

#include <array>

namespace colorsetup {

namespace {

// Empty when neither introducer is there, so the callers' prefix tests fail.
std::string_view afterIntroducer(std::string_view bytes, std::string_view sevenBit, char eightBit) {
  if (bytes.starts_with(sevenBit)) {
    return bytes.substr(sevenBit.size());
  }
  return bytes.starts_with(eightBit) ? bytes.substr(1) : std::string_view{};
}

bool isColorReport(std::string_view bytes) {
  const std::string_view command = afterIntroducer(bytes, "\x1b]", '\x9d');
  // With the semicolon included, OSC 110 does not pass for 11, and a report cut off before it is
  // not recognised yet.
  constexpr std::array<std::string_view, 3> reported{"4;", "10;", "11;"};
  for (const std::string_view start : reported) {
    if (command.starts_with(start)) {
      return true;
    }
  }
  return false;
}

// One cut off by the next answer counts as well; one that ends in another
// final is another report.
bool isDeviceAttributes(std::string_view bytes, bool whole) {
  const auto last = static_cast<unsigned char>(bytes.back());
  // ESC [ ? 6 u ends in another final; ESC [ ? 6 interrupted by an Esc ends in 6, below 0x40, and
  // counts.
  const bool otherFinal = whole && last >= 0x40 && last <= 0x7e && last != 'c';
  return afterIntroducer(bytes, "\x1b[", '\x9b').starts_with('?') && !otherFinal;
}

} // namespace

std::optional<FrontAnswer> answerAtFront(std::string_view bytes) {
  const auto read = readControlSequence(bytes);
  if (!read) {
    return std::nullopt;
  }
  // An interrupted sequence has a key too, the refused one, so it is whole.
  const bool whole = read->key.has_value();
  const std::string_view sequence = bytes.substr(0, read->length);
  if (isColorReport(sequence) || isDeviceAttributes(sequence, whole)) {
    return FrontAnswer{read->length, whole};
  }
  return std::nullopt;
}

} // namespace colorsetup
