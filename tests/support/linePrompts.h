#pragma once

#include "input/LineInput.h"

#include <array>
#include <string_view>

namespace colorsetup::testing {

struct PromptForm {
  std::string_view text;
  PromptEnd end;
};

// The forms of prompt the line input is used with, and an empty one.
inline constexpr std::array linePrompts{
    PromptForm{" ", PromptEnd::asGiven},
    PromptForm{"", PromptEnd::asGiven},
    PromptForm{"Are you satisfied with the colors?  ", PromptEnd::asGiven},
    PromptForm{"Do you wish to continue or quit? (C/Q) ", PromptEnd::questionMark},
};

} // namespace colorsetup::testing
