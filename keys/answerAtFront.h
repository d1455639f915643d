#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace colorsetup {

// The answers a terminal gives to the queries of the start-up, which no key
// sends: a colour report (OSC 4, 10 or 11) or the device attributes
// (CSI ? ... c).
struct FrontAnswer {
  std::size_t length = 0; // of the answer; of all the bytes while they end inside it
  bool whole = false;
};

// Nothing where the bytes do not start with such an answer, whole or begun.
std::optional<FrontAnswer> answerAtFront(std::string_view bytes);

} // namespace colorsetup
