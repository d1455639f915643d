/*
 * Filters a list of names down to those equal to a given one but for case, then puts the exact
 * match in front.
 */
#include "posix/spellingsOf.h"

#include <algorithm>
#include <cctype>

namespace colorsetup {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

} // namespace

std::vector<std::string> spellingsOf(std::string_view name, const std::vector<std::string>& names) {
  std::vector<std::string> spellings;
  std::ranges::copy_if(names, std::back_inserter(spellings),
                       [name](const std::string& candidate) { return sameIgnoringCase(candidate, name); });
  std::ranges::sort(spellings, [name](const std::string& a, const std::string& b) {
    // With the name "b", the spellings "B" and "b" come out as "b", "B". Two equal strings compare
    // false, as sort requires.
    return (a == name) != (b == name) ? a == name : a < b;
  });
  return spellings;
}

} // namespace colorsetup
