#pragma once

#include "CapturedScreen.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace colorsetup::bench {

// The terminal descriptions ncurses encodes with: xterm-256color, and for
// 24-bit colour xterm-direct2, whose "38:2:r:g:b" is as long as the
// program's "38;2;r;g;b" and which libvterm reads; each without the switch to
// the alternate screen, which the program does not make either. Compiled with
// tic into a folder of their own.
struct ReplayTerminals {
  std::filesystem::path terminfo;
  std::string indexed = "bench-xterm-256color";
  std::string direct = "bench-xterm-direct";
};
ReplayTerminals compileReplayTerminals(const std::filesystem::path& folder);

struct Replay {
  std::vector<std::size_t> bytes; // per screen
  std::string output;
};

// Draws the screens through the replay program and checks on a libvterm
// terminal that its bytes show every screen exactly as captured.
Replay replayThroughNcurses(const std::vector<CapturedScreen>& screens, const ReplayTerminals& terminals,
                            const std::string& terminalName, const std::string& replayProgram);

} // namespace colorsetup::bench
