#pragma once

#include "Session.h"

#include <cstddef>
#include <string>
#include <vector>

namespace colorsetup::bench {

// A program to measure, with the bytes it writes up to its first wait for a
// key and for the echo of the digit 1 typed there.
struct Measured {
  std::string binary;
  std::size_t firstScreenBytes = 0;
  std::size_t echoBytes = 0;
};

// Milliseconds from the start to the last byte of the first screen, and from
// the key sent to the last byte of its echo: one run each.
struct Latency {
  double startup = 0;
  double echo = 0;
};
Latency timeOneRun(const Measured& program);

// Kilobytes, the maximum resident set of the program over a whole run of the
// keys, as wait4 reports it for the children of a process of its own. The
// fork that starts the program copies that process's resident set, so its own
// peak comes along: the program's figure counts only where it is larger.
struct PeakMemory {
  long program = 0;
  long inherited = 0;
};
PeakMemory peakMemory(const std::string& binary, const std::vector<Keystroke>& keys);

// Instructions executed over a whole run of the keys under valgrind's
// callgrind, with the output totals known from an earlier run.
long long instructions(const std::string& binary, const std::vector<Keystroke>& keys,
                       const std::vector<std::size_t>& totals);

double median(std::vector<double> values);

} // namespace colorsetup::bench
