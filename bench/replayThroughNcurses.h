#pragma once

#include "CapturedScreen.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace colorsetup::bench {

// The terminal descriptions ncurses encodes with: the program's own TERM, and
// for 24-bit colour xterm-direct2, whose "38:2:r:g:b" is as long as the
// program's "38;2;r;g;b" and which libvterm reads; each without the switch to
// the alternate screen, which the program does not make either. Compiled with
// tic into a folder of their own.
struct ReplayTerminals {
  std::filesystem::path terminfo;
  static std::string nameFor(const std::string& term) { return "bench-" + term; }
};
ReplayTerminals compileReplayTerminals(const std::filesystem::path& folder, const std::vector<std::string>& terms);

// How ncurses starts: in its own white on black, or with
// `use_default_colors`.
enum class NcursesStart : std::uint8_t { plain, defaultColours };

// The replay program's exit status where the terminal's entry has too few
// colour pairs for the screens, as `linux`'s 64 with default colours, where
// pair 0 is the terminal's own colours and not one of the 64 combinations.
constexpr int tooFewPairs = 3;

struct Replay {
  std::vector<std::size_t> bytes; // per screen
  std::string output;
};

// Draws the screens through the replay program and checks on a libvterm
// terminal that its bytes show every screen exactly as captured. Nothing
// where the entry has too few colour pairs to draw them.
std::optional<Replay> replayThroughNcurses(const std::vector<CapturedScreen>& screens, const ReplayTerminals& terminals,
                                           const std::string& term, NcursesStart start,
                                           const std::string& replayProgram);

} // namespace colorsetup::bench
