#pragma once

#include "report.h"

#include <filesystem>
#include <string>
#include <vector>

namespace colorsetup::bench {

struct Binaries {
  std::string program;
  std::string floor;
  std::string ncurses;  // the small ncurses program showing the program's frames
  std::string launcher; // measures a child's peak memory
};

// Start-up, echo, peak memory and instructions of the program, of a small
// ncurses program showing the very frames the program showed on
// xterm-256color, and of the floor program, side by side in one run: the
// rows of the table, and a line on what the measurement of memory inherits.
struct ProgramFigures {
  std::vector<Row> rows;
  std::string memoryNote;
};
ProgramFigures measurePrograms(const Binaries& binaries, const std::filesystem::path& terminfo,
                               const std::string& ncursesTerm);

} // namespace colorsetup::bench
