/*
 * Settles how colours are sent to a terminal, from its terminfo description, the environment and
 * its own answers. The evidence is tried in a fixed order and the first that holds decides, so
 * moving a test changes the outcome. The choice works on its arguments alone; the process's
 * environment is read separately, beforehand. Reasons are string literals, so their views stay
 * valid.
 */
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
  // STY rules COLORTERM out even inside tmux; a screen description does so only outside it.
  const bool inScreen = environment.inScreenSession || (terminfo.screenEntry && !environment.inTmux);
  return !inScreen && (environment.colorTerm == "truecolor" || environment.colorTerm == "24bit");
}

} // namespace

ColorEnvironment processColorEnvironment() {
  // NOLINTBEGIN(concurrency-mt-unsafe): read once, before any other thread exists
  const char* colorTerm = std::getenv("COLORTERM");
  // An unset COLORTERM becomes empty text, as a string_view cannot be built from null. The view
  // points into the environment itself, so it holds only while that variable stays unchanged. STY
  // and TMUX count even when empty.
  return {colorTerm != nullptr ? colorTerm : "", std::getenv("STY") != nullptr, std::getenv("TMUX") != nullptr};
  // NOLINTEND(concurrency-mt-unsafe)
}

ColorChoice chooseColorMode(ColorMode requested, const TerminfoColors& terminfo, const ColorEnvironment& environment,
                            const TerminalAnswers& answers) {
  if (requested != ColorMode::automatic) {
    return {requested, "asked for with --color-mode"};
  }
  if (showsPcColors(answers)) {
    return {ColorMode::colors16, "the terminal's own 16 colours are the PC's within 10/255"};
  }
  if (terminfoShowsDirectColor(terminfo)) {
    return {ColorMode::trueColor, "the description says 24-bit (RGB, Tc, setrgbf and setrgbb, or 2^24 colours)"};
  }
  if (trustsColorTerm(terminfo, environment)) {
    return {ColorMode::trueColor, "COLORTERM says 24-bit"};
  }
  // Asked before the description's count: a terminal described with 8 colours that answered still
  // gets 256.
  if (answers.palette256) {
    return {ColorMode::palette256, "the terminal answered for an entry of its 256-colour palette"};
  }
  if (terminfo.colors >= 256) {
    return {ColorMode::palette256, "the description has 256 colours"};
  }
  if (terminfo.colors >= 16) {
    return {ColorMode::colors16, "the description has 16 colours"};
  }
  // Any count below 16 ends here, 0 included.
  return {ColorMode::colors8, "the description has 8 colours and the terminal told no more"};
}

// The separator matters: "screen-256color" matches, "screenful" does not.
bool isScreenEntry(std::string_view terminalName) {
  return terminalName == "screen" || terminalName.starts_with("screen.") || terminalName.starts_with("screen-");
}

} // namespace colorsetup
