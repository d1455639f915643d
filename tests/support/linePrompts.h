#pragma once

#include <array>
#include <string_view>

namespace colorsetup::testing {

struct PromptForm {
  std::string_view text;
  bool questionMark;
};

// The forms of prompt the line input is used with, and an empty one.
inline constexpr std::array linePrompts{
    PromptForm{" ", false},
    PromptForm{"", false},
    PromptForm{"Are you satisfied with the colors?  ", false},
    PromptForm{"Do you wish to continue or quit? (C/Q) ", true},
};

} // namespace colorsetup::testing
