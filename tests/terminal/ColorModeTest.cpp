/*
 * Checks how the colour mode is chosen from a request, the terminal's description and the
 * environment, and which terminal names count as screen's own. A table of set-ups goes through
 * chooseColorMode, and each row isolates one piece of evidence or sets two against each other to
 * fix their order.
 */
#include "terminal/ColorMode.h"

#include <gtest/gtest.h>

namespace colorsetup {
namespace {

// 2^24 is one colour for each 24-bit RGB value, and this count alone is enough for trueColor,
// without any flag.
constexpr int direct = 1 << 24;

// Fields left out of a row keep their defaults, so a row names only the evidence that matters to
// it.
struct DetectionCase {
  const char* setUp = "";
  TerminfoColors terminfo;
  ColorEnvironment environment;
  ColorMode requested = ColorMode::automatic;
  ColorMode expected = ColorMode::automatic;
};

TEST(ColorMode, TakesTheRequestThenTheBestEvidenceOfTheTerminal) {
  using enum ColorMode;
  const TerminfoColors xterm256{.colors = 256};
  const TerminfoColors screen8{.colors = 8, .screenEntry = true};
  const TerminfoColors screen256{.colors = 256, .screenEntry = true};
  // A request wins even over what the terminal can show. Next come the description's own signs of
  // 24-bit colour, which hold inside screen too. COLORTERM counts only outside screen, except that
  // tmux overrides a screen entry. Otherwise the number of colours decides, rounded down to a
  // mode: 88 is short of 256 and gives colors16.
  const DetectionCase cases[] = {
      {"24-bit asked of an 8-colour console", {.colors = 8}, {}, trueColor, trueColor},
      {"8 colours asked of a direct-colour terminal", {.colors = direct, .rgbFlag = true}, {}, colors8, colors8},
      {"xterm-direct: RGB", {.colors = direct, .rgbFlag = true}, {}, automatic, trueColor},
      {"the Tc flag", {.colors = 256, .tcFlag = true}, {}, automatic, trueColor},
      {"setrgbf and setrgbb", {.colors = 256, .setsRgb = true}, {}, automatic, trueColor},
      {"colors of 2^24 alone", {.colors = direct}, {}, automatic, trueColor},
      {"COLORTERM=truecolor", xterm256, {.colorTerm = "truecolor"}, automatic, trueColor},
      {"COLORTERM=24bit", xterm256, {.colorTerm = "24bit"}, automatic, trueColor},
      {"COLORTERM of another value", xterm256, {.colorTerm = "yes"}, automatic, palette256},
      {"xterm-256color alone", xterm256, {}, automatic, palette256},
      {"screen passing COLORTERM on", screen8, {.colorTerm = "truecolor"}, automatic, colors8},
      {"screen-256color passing COLORTERM on", screen256, {.colorTerm = "truecolor"}, automatic, palette256},
      {"inside screen by STY", xterm256, {.colorTerm = "truecolor", .inScreenSession = true}, automatic, palette256},
      {"tmux with a screen entry", screen256, {.colorTerm = "truecolor", .inTmux = true}, automatic, trueColor},
      {"a screen entry whose terminfo says 24-bit",
       {.colors = 256, .tcFlag = true, .screenEntry = true},
       {.inScreenSession = true},
       automatic,
       trueColor},
      {"88 colours", {.colors = 88}, {}, automatic, colors16},
      {"16 colours", {.colors = 16}, {}, automatic, colors16},
      {"8 colours", {.colors = 8}, {}, automatic, colors8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseColorMode(c.requested, c.terminfo, c.environment).mode, c.expected) << c.setUp;
  }
}

// The name must be "screen" alone or go on with "." or "-", so "screenplay" does not match
// although it begins the same way.
TEST(ColorMode, KnowsScreensOwnDescriptionsByName) {
  for (const char* name : {"screen", "screen-256color", "screen.xterm-256color", "screen-bce"}) {
    EXPECT_TRUE(isScreenEntry(name)) << name;
  }
  for (const char* name : {"xterm-256color", "tmux-256color", "screenplay", ""}) {
    EXPECT_FALSE(isScreenEntry(name)) << name;
  }
}

} // namespace
} // namespace colorsetup
