#pragma once

#include <cstdint>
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

// A spelling asked for that found something, and what it found.
struct FoundSpelling {
  std::string name;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t links = 0;
};

// The spellings, in their order, that are entries of their own. Where the
// file system folds case, every spelling asked for finds the one entry; a
// file of one link that two spellings find is that entry, and only the first
// spelling is kept, or the entry would be taken for an old spelling of itself
// and removed. Two links are two entries of one file, and both are kept.
std::vector<std::string> separateEntries(const std::vector<FoundSpelling>& found);

} // namespace colorsetup
