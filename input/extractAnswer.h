#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace colorsetup {

// The answer text of one typed line: a single item, either in double quotes
// (blanks inside kept) or bare (blanks at both ends dropped). A line that holds
// more than one item (a comma, or anything but blanks after the closing quote)
// has no answer: nullopt.
std::optional<std::string> extractAnswer(std::string_view line);

} // namespace colorsetup
