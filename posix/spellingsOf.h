#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

// The names among `names` that equal `name` without regard to case: the
// exact spelling first, the others sorted.
std::vector<std::string> spellingsOf(std::string_view name, const std::vector<std::string>& names);

} // namespace colorsetup
