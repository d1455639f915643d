#pragma once

#include "ports/ColorMode.h"
#include "terminal/pcPalette.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace colorsetup {

// What a terminal said of its colours when asked at start-up; nothing for
// what it did not say.
struct TerminalAnswers {
  bool fenced = false;                            // it answered the device attributes request sent last
  bool palette256 = false;                        // it has an entry of the 256-colour palette beyond its own 16
  std::array<std::optional<Rgb>, 16> ownColors{}; // by their ANSI numbers
  std::optional<Rgb> foreground;
  std::optional<Rgb> background;
};

// The palette entry asked for beyond the first 16: the last, which only a
// palette of 256 has.
constexpr int probedPaletteEntry = 255;

// How long to wait for the answers of a terminal that stays silent: well
// past any emulator's answer, short enough not to be noticed at start-up.
constexpr std::chrono::milliseconds answerWait{200};

// Why the terminal must not be asked, empty where it may. Never where a
// colour mode is asked for; never on the Linux console, which shows the text
// of a control string it does not know; never where `readsControlStrings`
// is false, because nothing in the description shows that an unknown one
// would be ignored; and never where the input is no terminal, or not the one
// written to, which would not answer there.
std::string_view reasonNotToAsk(bool readsControlStrings, ColorMode requested, int inputFd, int outputFd);

// The colour queries, then the device attributes request, which every
// VT100-compatible terminal answers: its answer says no other will follow.
std::string terminalQueries();

// Takes one answer, as the terminal sent it from its introducer to its
// terminator, into `answers`; one that makes no sense is left out.
void takeAnswer(std::string_view answer, TerminalAnswers& answers);

// Whether the terminal's own 16 colours are each the PC's, to the eye.
bool showsPcColors(const TerminalAnswers& answers);
// Whether the terminal's default background is PC black, to the eye.
bool hasBlackBackground(const TerminalAnswers& answers);

} // namespace colorsetup
