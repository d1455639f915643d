/*
 * Checks the escape sequences that turn display colours into what a terminal shows, from the
 * detected capabilities to the bytes sent. An encoder is built from capabilities, stateFor turns a
 * display colour and blink into a pen state, and change gives the bytes that lead from one state
 * to another. One test feeds those bytes to a virtual terminal and reads back the colours it
 * received, while others compare states and bytes exactly. Some tests alter the loaded
 * capabilities before building the encoder, to reach terminals that the descriptions don't cover.
 */
#include "terminal/ColorEncoder.h"

#include "harness/VirtualTerminal.h"

#include <gtest/gtest.h>
#include <ostream>

namespace colorsetup {
namespace {

using testing::paletteRgb;
using testing::pcPalette;
using testing::ReceivedColor;
using testing::VirtualTerminal;
using Kind = ReceivedColor::Kind;

// ANSI numbers the colours red-green-blue, the display blue-green-red.
constexpr std::array<std::uint32_t, 8> ansiIndex{0, 4, 2, 6, 1, 5, 3, 7};
// The nearest entries of the 256-colour cube and grey ramp.
constexpr std::array<std::uint32_t, 16> paletteEntries{16,  19, 34, 37, 124, 127, 130, 248,
                                                       240, 63, 83, 87, 203, 207, 227, 231};

// The form in which a colour should arrive, kept apart from ColorMode because automatic is a
// request and not a result.
enum class Expected { rgb, palette256, colors16, colors8 };

// The mode asked for is printed as well, because the same TERM appears both with and without one
// and a failure must tell them apart.
struct TerminalSetUp {
  const char* term = "";
  ColorEnvironment environment;
  ColorMode requested = ColorMode::automatic;
  Expected expected = Expected::colors8;
  friend std::ostream& operator<<(std::ostream& out, const TerminalSetUp& setUp) {
    out << "TERM=" << setUp.term;
    if (!setUp.environment.colorTerm.empty()) {
      out << " COLORTERM=" << setUp.environment.colorTerm;
    }
    return out << (setUp.requested != ColorMode::automatic ? " with a mode asked for" : "");
  }
};

struct Received {
  ReceivedColor foreground;
  ReceivedColor background;
  bool bold = false;
};

// Display colour 12 is 8 + 4, and ansiIndex turns 4 into 1. It is thus expected as index 9 with 16
// colours, as index 1 with bold with 8 colours, and as entry 203 in the 256-colour palette.
Received expectedFor(Expected expected, int color) {
  const auto pc = static_cast<std::size_t>(color);
  const std::uint32_t ansi = ansiIndex.at(pc % 8);
  const std::uint32_t bright = color >= 8 ? 8 : 0;
  switch (expected) {
  case Expected::rgb:
    return {{Kind::rgb, pcPalette.at(pc)}, {Kind::rgb, pcPalette.at(pc)}};
  case Expected::palette256:
    return {{Kind::index, paletteEntries.at(pc)}, {Kind::index, paletteEntries.at(pc)}};
  case Expected::colors16:
    return {{Kind::index, ansi + bright}, {Kind::index, ansi + bright}};
  case Expected::colors8:
    break;
  }
  // Bright only as bold, and never for the background.
  return {{Kind::index, ansi}, {Kind::index, ansi}, color >= 8};
}

// What a terminal receives for each display colour, as foreground and as
// background, on the set-ups people use: the detection, the encoding and
// the terminal's reading of it together.
TEST(ColorEncoder, SendsEachDisplayColourInTheFormTheTerminalShows) {
  const ColorEnvironment none;
  const ColorEnvironment truecolor{.colorTerm = "truecolor"};
  using enum ColorMode;
  // A mode asked for wins over detection, so xterm-direct gets palette entries when palette256 is
  // requested. COLORTERM=truecolor lifts tmux-256color to RGB but leaves screen at 8 colours.
  const TerminalSetUp setUps[] = {
      {"xterm-direct", none, automatic, Expected::rgb},
      {"screen", truecolor, automatic, Expected::colors8},
      {"xterm-256color", none, automatic, Expected::palette256},
      {"xterm", none, automatic, Expected::colors8},
      {"linux", none, automatic, Expected::colors8},
      {"screen", none, automatic, Expected::colors8},
      {"tmux-256color", none, automatic, Expected::palette256},
      {"tmux-256color", truecolor, automatic, Expected::rgb},
      {"xterm-direct", none, palette256, Expected::palette256},
      {"xterm-direct", none, colors16, Expected::colors16},
      {"xterm-256color", none, colors16, Expected::colors16},
      {"xterm", none, colors16, Expected::colors16},
      {"xterm-256color", none, colors8, Expected::colors8},
  };
  for (const TerminalSetUp& setUp : setUps) {
    const ColorEncoder encoder(loadCapabilities(setUp.term, setUp.environment, setUp.requested));
    for (int color = 0; color < 16; ++color) {
      // A new terminal for each colour keeps renditions of the previous one, such as bold, from
      // hiding a sequence that was not sent.
      VirtualTerminal terminal(1, 4);
      const auto pen = static_cast<std::uint8_t>(color);
      // With no state known beforehand, the change must set everything by itself. The "X" puts a
      // character in the first cell, whose colours and bold are then read.
      terminal.feed(encoder.change(std::nullopt, encoder.stateFor({pen, pen, false})) + "X");
      const Received wanted = expectedFor(setUp.expected, color);
      const auto [foreground, background] = terminal.receivedColors(1, 1);
      EXPECT_EQ(foreground, wanted.foreground) << setUp << ", colour " << color;
      EXPECT_EQ(background, wanted.background) << setUp << ", colour " << color;
      EXPECT_EQ(terminal.cell(1, 1).bold, wanted.bold) << setUp << ", colour " << color;
    }
  }
}

// The other test takes paletteEntries as given, so this one ties the table to the colours
// themselves. Brown is the tightest fit: 0xAA5500 against entry 130, 0xAF5F00, differs by 95 - 85
// = 10 in green.
TEST(ColorEncoder, ThePaletteEntriesComeWithin10Of255OfTheDisplaysColours) {
  constexpr int nearEnough = 10;
  for (std::size_t color = 0; color < 16; ++color) {
    const std::uint32_t shown = paletteRgb(static_cast<int>(paletteEntries.at(color)));
    for (const unsigned shift : {0U, 8U, 16U}) {
      // Both channels become signed before the subtraction, since an unsigned difference below
      // zero would wrap to a huge number.
      const int difference =
          static_cast<int>((shown >> shift) & 0xFFU) - static_cast<int>((pcPalette.at(color) >> shift) & 0xFFU);
      EXPECT_LE(std::abs(difference), nearEnough) << "colour " << color << ", channel at bit " << shift;
    }
  }
}

// No value in shown means that the terminal's present state is unknown, which calls for a reset
// first.
struct ChangeCase {
  const char* change = "";
  std::optional<PenState> shown;
  PenState wanted;
  const char* bytes = "";
};

// The renditions of one change go as one sequence, and blink and bold are
// taken away with a reset.
TEST(ColorEncoder, JoinsTheRenditionsOfAChangeIntoTheShortestSequence) {
  const PenState whiteOnBlack{7, 0, false, false};
  // The colours in the bytes are palette entries: 7 goes out as 248, 0 as 16, 14 as 227 and 1 as
  // 19. Only what differs is sent, except after a reset, which also drops the colours, so turning
  // blink off sends both again.
  const ChangeCase xterm[] = {
      {"from nothing known", std::nullopt, whiteOnBlack, "\x1b(B\x1b[0;38;5;248;48;5;16m"},
      {"no change", whiteOnBlack, whiteOnBlack, ""},
      {"both colours", whiteOnBlack, {14, 1, false, false}, "\x1b[38;5;227;48;5;19m"},
      {"the background", whiteOnBlack, {7, 4, false, false}, "\x1b[48;5;124m"},
      {"blink on", whiteOnBlack, {7, 0, true, false}, "\x1b[5m"},
      {"blink off", PenState{7, 0, true, false}, whiteOnBlack, "\x1b(B\x1b[0;38;5;248;48;5;16m"},
      {"the terminal's own colours", whiteOnBlack, PenState{}, "\x1b(B\x1b[m"},
  };
  const ColorEncoder xterm256(loadCapabilities("xterm-256color", {}));
  for (const auto& c : xterm) {
    EXPECT_EQ(xterm256.change(c.shown, c.wanted), c.bytes) << "xterm-256color, " << c.change;
  }
  // Here bright white, 15, becomes bold with ANSI colour 7, hence "1;37", and the unchanged black
  // background is left out. Going back to 6 must lose the bold, so the reset comes first and both
  // colours follow as 33 and 40.
  const ChangeCase linux[] = {
      {"bold for bright", whiteOnBlack, {15, 0, false, true}, "\x1b[1;37m"},
      // The shift-in of the reset goes after the joined renditions.
      {"bright to dark", PenState{15, 0, false, true}, {6, 0, false, false}, "\x1b[0;33;40m\x0f"},
      {"from nothing known, blinking", std::nullopt, {6, 1, true, false}, "\x1b[0;5;33;44m\x0f"},
  };
  const ColorEncoder console(loadCapabilities("linux", {}));
  for (const auto& c : linux) {
    EXPECT_EQ(console.change(c.shown, c.wanted), c.bytes) << "linux, " << c.change;
  }
}

// Where the terminal's own background is black, black goes as that: to it
// from another background without a reset, and the other colours as usual.
TEST(ColorEncoder, SendsBlackAsTheDefaultBackgroundWhereTheTerminalsOwnIsBlack) {
  TerminalCapabilities capabilities = loadCapabilities("tmux-256color", {});
  capabilities.blackDefaultBackground = true;
  const ColorEncoder encoder(capabilities);
  const PenState onBlack = encoder.stateFor({7, 0, false});
  // A background of -1 stands for the terminal's own. Only the background is replaced: black as a
  // foreground stays 0, as the next check shows.
  EXPECT_EQ(onBlack, (PenState{7, -1, false, false}));
  EXPECT_EQ(encoder.stateFor({0, 1, false}), (PenState{0, 1, false, false}));
  EXPECT_EQ(encoder.change(PenState{7, 1, false, false}, onBlack), "\x1b[49m");
  EXPECT_EQ(encoder.change(onBlack, PenState{7, 1, false, false}), "\x1b[48;5;19m");
  // No 49 is needed here, because the reset has already brought back the default background.
  EXPECT_EQ(encoder.change(std::nullopt, onBlack), "\x1b[0;38;5;248m\x0f");
}

TEST(ColorEncoder, SendsATerminalsOwnColourSequenceAsItIsWhereItIsNotAPlainRendition) {
  TerminalCapabilities capabilities = loadCapabilities("xterm", {});
  // The extra 22 makes this more than a colour rendition, so it can't be merged with others. Reset
  // and blink still join as "0;5", then the foreground goes out whole, with display colour 4 as
  // ANSI 1, and the background follows on its own.
  capabilities.foreground = "\x1b[3%p1%d;22m";
  const ColorEncoder encoder(capabilities);
  EXPECT_EQ(encoder.change(std::nullopt, {4, 1, true, false}), "\x1b(B\x1b[0;5m\x1b[31;22m\x1b[44m");
  EXPECT_EQ(encoder.change(PenState{4, 1, false, false}, {2, 1, false, false}), "\x1b[32;22m");
}

TEST(ColorEncoder, ShowsBlinkAndBoldOnlyWhereTheTerminalHasThem) {
  TerminalCapabilities capabilities = loadCapabilities("linux", {});
  // Colour 12 needs bold on an 8-colour terminal. With the capabilities emptied, the state keeps
  // colour 12 but drops both flags, so that no rendition is expected that the terminal can't show.
  EXPECT_EQ(ColorEncoder(capabilities).stateFor({12, 3, true}), (PenState{12, 3, true, true}));
  capabilities.blink.clear();
  capabilities.bold.clear();
  EXPECT_EQ(ColorEncoder(capabilities).stateFor({12, 3, true}), (PenState{12, 3, false, false}));
  // With 16 colours, bright ones have numbers of their own, so bold stays off although the colour
  // is bright.
  EXPECT_EQ(ColorEncoder(loadCapabilities("xterm", {}, ColorMode::colors16)).stateFor({12, 3, true}),
            (PenState{12, 3, true, false}));
}

} // namespace
} // namespace colorsetup
