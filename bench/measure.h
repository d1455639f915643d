#pragma once

#include "Session.h"
#include "runSession.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace colorsetup::bench {

// A program the bench measures on its terminal, and how it starts there.
struct Program {
  std::string name;
  std::vector<std::string> command;
  std::vector<std::string> environment; // more "NAME=value" entries
  std::string term = "xterm-256color";
  std::string firstPrompt; // a text of the first prompt's row; nothing for any prompt
};

// The small ncurses program showing the frames of a run, one step per key,
// from a file it reads one frame at a time, written in `folder`.
Program ncursesShowing(const SessionRun& run, const std::string& firstPrompt, const std::filesystem::path& folder,
                       const std::string& binary, const std::filesystem::path& terminfo, const std::string& term);

// The bytes the terminal has received after the start and after each key,
// from a run that waits for each answer to rest; after the last key the run
// waits for the program to end, or where `untilExit` is false for its answer.
std::vector<std::size_t> outputTotals(const Program& program, const std::vector<Keystroke>& keys, bool untilExit);

// Milliseconds from the start to the last byte of the first screen, and from
// the key sent to the last byte of its answer, waiting by the byte counts of
// `totals`, the first two of outputTotals: one run each.
struct Latency {
  double startup = 0;
  double echo = 0;
};
Latency timeOneRun(const Program& program, const Keystroke& key, const std::vector<std::size_t>& totals);

// Kilobytes, the maximum resident set of the program over a whole run of the
// keys, each sent once the output has reached its total, as wait4 reports it
// to the launcher that starts the program. The program starts as a copy of
// that launcher, whose own peak bounds what the copy brings along.
struct PeakMemory {
  long program = 0;
  long inherited = 0;
};
PeakMemory peakMemory(const Program& program, const std::vector<Keystroke>& keys,
                      const std::vector<std::size_t>& totals, const std::string& launcher);

// Instructions executed under valgrind's callgrind over a whole run of the
// keys, and those up to the first screen's last byte, where the profile is
// dumped once while the program waits for its first key.
struct Instructions {
  long long startup = 0;
  long long whole = 0;
};
Instructions instructions(const Program& program, const std::vector<Keystroke>& keys,
                          const std::vector<std::size_t>& totals);

double median(std::vector<double> values);

} // namespace colorsetup::bench
