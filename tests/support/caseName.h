#pragma once

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace colorsetup::testing {

// A text as the name of a parameterised case, which gtest takes only in
// letters, digits and '_': each run of other characters becomes one '_', and
// none is left at either end.
inline std::string caseIdentifier(std::string_view text) {
  std::string name;
  bool apart = false;
  for (const char character : text) {
    if (std::isalnum(static_cast<unsigned char>(character)) == 0) {
      apart = !name.empty();
      continue;
    }
    if (apart) {
      name += '_';
      apart = false;
    }
    name += character;
  }
  return name;
}

// Names each case by its own `name`, so that the list of tests and a failure
// say which case it was rather than its index.
struct ByName {
  template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return caseIdentifier(info.param.name);
  }
};
inline constexpr ByName byName;

} // namespace colorsetup::testing
