#include "terminal/ColorMode.h"

#include <cstdlib>

namespace colorsetup {

namespace {

bool terminfoShowsDirectColor(const TerminfoColors& terminfo) {
  return terminfo.rgbFlag || terminfo.tcFlag || terminfo.setsRgb || terminfo.countsRgb();
}

// GNU screen passes COLORTERM on from the terminal it runs in but drops
// 24-bit colour sequences; tmux may run with a screen description.
bool trustsColorTerm(const TerminfoColors& terminfo, const ColorEnvironment& environment) {
  const bool inScreen = environment.inScreenSession || (terminfo.screenEntry && !environment.inTmux);
  return !inScreen && (environment.colorTerm == "truecolor" || environment.colorTerm == "24bit");
}

} // namespace

ColorEnvironment processColorEnvironment() {
  // NOLINTBEGIN(concurrency-mt-unsafe): read once, before any other thread exists
  const char* colorTerm = std::getenv("COLORTERM");
  return {colorTerm != nullptr ? colorTerm : "", std::getenv("STY") != nullptr, std::getenv("TMUX") != nullptr};
  // NOLINTEND(concurrency-mt-unsafe)
}

ColorMode chooseColorMode(ColorMode requested, const TerminfoColors& terminfo, const ColorEnvironment& environment) {
  if (requested != ColorMode::automatic) {
    return requested;
  }
  if (terminfoShowsDirectColor(terminfo) || trustsColorTerm(terminfo, environment)) {
    return ColorMode::trueColor;
  }
  if (terminfo.colors >= 256) {
    return ColorMode::palette256;
  }
  return terminfo.colors >= 16 ? ColorMode::colors16 : ColorMode::colors8;
}

bool isScreenEntry(std::string_view terminalName) {
  return terminalName == "screen" || terminalName.starts_with("screen.") || terminalName.starts_with("screen-");
}

} // namespace colorsetup
