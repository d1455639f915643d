#include "terminal/ColorMode.h"

#include <gtest/gtest.h>

namespace colorsetup {
namespace {

constexpr int direct = 1 << 24;

struct DetectionCase {
  const char* setUp;
  ColorMode requested;
  TerminfoColors terminfo;
  ColorEnvironment environment;
  ColorMode expected;
};

TEST(ColorMode, TakesTheRequestThenTheBestEvidenceOfTheTerminal) {
  using enum ColorMode;
  const TerminfoColors xterm256{.colors = 256};
  const TerminfoColors screen8{.colors = 8, .screenEntry = true};
  const TerminfoColors screen256{.colors = 256, .screenEntry = true};
  const DetectionCase cases[] = {
      {"24-bit asked of an 8-colour console", trueColor, {.colors = 8}, {}, trueColor},
      {"8 colours asked of a direct-colour terminal", colors8, {.colors = direct, .rgbFlag = true}, {}, colors8},
      {"xterm-direct: RGB", automatic, {.colors = direct, .rgbFlag = true}, {}, trueColor},
      {"the Tc flag", automatic, {.colors = 256, .tcFlag = true}, {}, trueColor},
      {"setrgbf and setrgbb", automatic, {.colors = 256, .setsRgb = true}, {}, trueColor},
      {"colors of 2^24 alone", automatic, {.colors = direct}, {}, trueColor},
      {"COLORTERM=truecolor", automatic, xterm256, {.colorTerm = "truecolor"}, trueColor},
      {"COLORTERM=24bit", automatic, xterm256, {.colorTerm = "24bit"}, trueColor},
      {"COLORTERM of another value", automatic, xterm256, {.colorTerm = "yes"}, palette256},
      {"xterm-256color alone", automatic, xterm256, {}, palette256},
      {"screen passing COLORTERM on", automatic, screen8, {.colorTerm = "truecolor"}, colors8},
      {"screen-256color passing COLORTERM on", automatic, screen256, {.colorTerm = "truecolor"}, palette256},
      {"inside screen by STY", automatic, xterm256, {.colorTerm = "truecolor", .inScreenSession = true}, palette256},
      {"tmux with a screen entry", automatic, screen256, {.colorTerm = "truecolor", .inTmux = true}, trueColor},
      {"a screen entry whose terminfo says 24-bit",
       automatic,
       {.colors = 256, .tcFlag = true, .screenEntry = true},
       {.inScreenSession = true},
       trueColor},
      {"88 colours", automatic, {.colors = 88}, {}, colors16},
      {"16 colours", automatic, {.colors = 16}, {}, colors16},
      {"8 colours", automatic, {.colors = 8}, {}, colors8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseColorMode(c.requested, c.terminfo, c.environment), c.expected) << c.setUp;
  }
}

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
