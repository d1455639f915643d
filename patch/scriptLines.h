#pragma once

#include <string_view>
#include <vector>

namespace colorsetup {

// The lines of a debugger script's text, up to its end-of-file mark if it has
// one. A line ends at LF, and a CR before the LF is not part of it; a last
// line without a line end counts as well.
std::vector<std::string_view> scriptLines(std::string_view text);

} // namespace colorsetup
