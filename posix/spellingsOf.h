#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

// The names among `names` that equal `name` without regard to case: the
// exact spelling first, the others sorted.
std::vector<std::string> spellingsOf(std::string_view name, const std::vector<std::string>& names);

// The name as given, in capitals and in small letters, each spelling once:
// the ones worth asking for where the names cannot be listed.
std::vector<std::string> plainSpellings(std::string_view name);

} // namespace colorsetup
