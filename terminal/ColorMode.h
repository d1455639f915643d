#pragma once

#include "ports/ColorMode.h"
#include "terminal/terminalQueries.h"

#include <string_view>

namespace colorsetup {

// What a terminfo description says about colour.
struct TerminfoColors {
  int colors = 0;
  bool rgbFlag = false;     // RGB: setaf and setab take an RGB value
  bool tcFlag = false;      // Tc
  bool setsRgb = false;     // setrgbf and setrgbb
  bool screenEntry = false; // the description is one of GNU screen's
  // Colours enough to be RGB values themselves.
  [[nodiscard]] bool countsRgb() const { return colors >= 1 << 24; }
};

// The environment variables that tell about colour: COLORTERM, and whether
// STY and TMUX are set.
struct ColorEnvironment {
  std::string_view colorTerm{};
  bool inScreenSession = false;
  bool inTmux = false;
};

ColorEnvironment processColorEnvironment();

// A colour mode, never automatic, and what it was chosen by.
struct ColorChoice {
  ColorMode mode = ColorMode::colors8;
  std::string_view reason;
};

// `requested` when it is not automatic; otherwise the best mode the evidence
// shows: the terminal's own 16 where they are the PC's, which is exact in the
// fewest bytes, then 24-bit, then the 256-colour palette where the
// description or the terminal's answers show one.
ColorChoice chooseColorMode(ColorMode requested, const TerminfoColors& terminfo, const ColorEnvironment& environment,
                            const TerminalAnswers& answers = {});

// Whether a terminal name is one of GNU screen's descriptions.
bool isScreenEntry(std::string_view terminalName);

} // namespace colorsetup
