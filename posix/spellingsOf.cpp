/*
 * Matches and generates file names by ASCII case alone, without touching the disk. One function
 * filters a complete listing; the other two serve lookups made without a listing, first supplying
 * the candidates and then thinning out what was found.
 */
#include "posix/spellingsOf.h"

#include <algorithm>
#include <utility>

namespace colorsetup {

namespace {

// File names here are ASCII, and their case is the PC's: a locale's own rules
// (a Turkish capital I, whose small letter is the dotless one) must not
// decide which names are the same.
char asciiLower(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

char asciiUpper(char letter) {
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace

std::vector<std::string> spellingsOf(std::string_view name, const std::vector<std::string>& names) {
  std::vector<std::string> spellings;
  std::ranges::copy_if(names, std::back_inserter(spellings),
                       [name](const std::string& candidate) { return sameIgnoringCase(candidate, name); });
  std::ranges::sort(spellings, [name](const std::string& a, const std::string& b) {
    // If just one of the two is the exact name, it goes first; otherwise byte order decides. For
    // "a.txt", the names "A.txt", "A.TXT" and "a.txt" come out as "a.txt", "A.TXT", "A.txt".
    return (a == name) != (b == name) ? a == name : a < b;
  });
  return spellings;
}

std::vector<std::string> plainSpellings(std::string_view name) {
  std::vector<std::string> spellings{std::string(name)};
  // "Ab" yields "Ab", "AB", "ab", while "AB" yields just "AB", "ab"; another mixture such as "aB"
  // is not tried.
  for (char (*const inCase)(char) : {asciiUpper, asciiLower}) {
    std::string spelling(name);
    std::ranges::transform(spelling, spelling.begin(), inCase);
    if (std::ranges::find(spellings, spelling) == spellings.end()) {
      spellings.push_back(std::move(spelling));
    }
  }
  return spellings;
}

std::vector<std::string> separateEntries(const std::vector<FoundSpelling>& found) {
  std::vector<std::string> names;
  for (auto spelling = found.begin(); spelling != found.end(); ++spelling) {
    // The search stops short of the current element, so the first spelling of an entry survives.
    const bool seenBefore = std::any_of(found.begin(), spelling, [&](const FoundSpelling& earlier) {
      return spelling->links == 1 && earlier.device == spelling->device && earlier.inode == spelling->inode;
    });
    if (!seenBefore) {
      names.push_back(spelling->name);
    }
  }
  return names;
}

} // namespace colorsetup
