#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace colorsetup {

// How colours go to the terminal: the display's exact colours, the nearest
// entries of the 256-colour palette, or the terminal's own 16 or 8 colours.
// `automatic` asks for the best the terminal is known to show.
enum class ColorMode : std::uint8_t { automatic, trueColor, palette256, colors16, colors8 };

// Each mode by the word the command line names it with.
inline constexpr std::array<std::pair<std::string_view, ColorMode>, 5> colorModeNames{{
    {"auto", ColorMode::automatic},
    {"24bit", ColorMode::trueColor},
    {"256", ColorMode::palette256},
    {"16", ColorMode::colors16},
    {"8", ColorMode::colors8},
}};

// "auto, 24bit, 256, 16 or 8".
inline std::string colorModeChoices() {
  std::string choices;
  for (std::size_t i = 0; i < colorModeNames.size(); ++i) {
    const bool last = i + 1 == colorModeNames.size();
    choices += (i == 0 ? "" : last ? " or " : ", ") + std::string(colorModeNames.at(i).first);
  }
  return choices;
}

} // namespace colorsetup
