/*
 * Turns keys into short readable text, one at a time or as a comma-separated list, so that a
 * failed comparison of keyboard input can be read.
 */
#pragma once

#include "ports/Keyboard.h"

#include <array>
#include <span>
#include <string>

namespace colorsetup::testing {

// A key as a test failure shows it: "code 13", "left", ...
inline std::string showKey(const Key& key) {
  // Indexed by the value of KeyName, so the order must follow its enumerators; at() throws for a
  // value past the end.
  static constexpr std::array names{"character", "left",     "right",     "up",           "down",
                                    "home",      "end",      "insert",    "del",          "ctrlEnd",
                                    "ctrlHome",  "ctrlLeft", "ctrlRight", "ctrlPageDown", "refused"};
  if (key.name == KeyName::character) {
    return "code " + std::to_string(key.code);
  }
  return names.at(static_cast<std::size_t>(key.name));
}

inline std::string showKeys(std::span<const Key> keys) {
  std::string shown;
  for (const Key& key : keys) {
    shown += (shown.empty() ? "" : ", ") + showKey(key);
  }
  return shown;
}

} // namespace colorsetup::testing
