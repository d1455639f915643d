/*
 * Measures one program in a pseudo-terminal: latency by a steady clock, peak memory from the
 * kernel's resource usage, and executed instructions from callgrind's output file. Each
 * measurement starts the program afresh in a new scratch folder. Latency relies on byte counts
 * known beforehand to tell when the screen and the echo are complete, while the other two play a
 * whole list of keys.
 */
#include "measure.h"

#include "drive.h"
#include "harness/ScratchFolder.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace colorsetup::bench {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::PtySession;

testing::SessionOptions optionsIn(const testing::ScratchFolder& folder, std::vector<std::string> command) {
  folder.addPrerequisites();
  testing::SessionOptions options;
  options.folder = folder.path();
  options.command = std::move(command);
  options.quietPeriod = 0ms; // the counts say when the output is complete
  return options;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The total counts from the start of the session, not from the last wait: with 2000 bytes of first
// screen and 5 of echo, the second wait asks for 2005.
void waitForBytes(PtySession& session, std::size_t total) {
  if (!session.waitFor([&] { return session.terminalOutput().size() >= total; })) {
    throw std::runtime_error("fewer bytes than expected\n" + session.describe());
  }
}

} // namespace

Latency timeOneRun(const Measured& program) {
  const testing::ScratchFolder folder;
  const testing::SessionOptions options = optionsIn(folder, {program.binary});
  Latency latency;
  // The folder is ready before the clock starts, so startup covers only the session's construction
  // and the wait for its bytes.
  const auto start = Clock::now();
  PtySession session(options);
  waitForBytes(session, program.firstScreenBytes);
  latency.startup = millisecondsSince(start);
  const auto pressed = Clock::now();
  session.type("1");
  waitForBytes(session, program.firstScreenBytes + program.echoBytes);
  latency.echo = millisecondsSince(pressed);
  return latency;
}

// A forked measurer plays the keys, because a new process starts with no usage from earlier
// children, and sends the result back through a pipe.
PeakMemory peakMemory(const std::string& binary, const std::vector<Keystroke>& keys) {
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) {
    throw std::runtime_error("no pipe");
  }
  const pid_t measurer = fork();
  if (measurer == 0) {
    close(ends[0]);
    PeakMemory peak{-1, -1};
    try {
      const testing::ScratchFolder folder;
      testing::SessionOptions options = optionsIn(folder, {binary});
      options.quietPeriod = 150ms;
      PtySession session(options);
      playToTheEnd(session, keys);
      // RUSAGE_CHILDREN counts only children that have ended and been waited for, so it is read
      // after the play.
      rusage usage{};
      getrusage(RUSAGE_CHILDREN, &usage);
      peak.program = usage.ru_maxrss;
      getrusage(RUSAGE_SELF, &usage);
      peak.inherited = usage.ru_maxrss;
    } catch (...) { // NOLINT(bugprone-empty-catch): -1 tells the parent
    }
    // _exit keeps the fork from running the parent's exit handlers and flushing its copied stream
    // buffers.
    [[maybe_unused]] const auto ignored = write(ends[1], &peak, sizeof peak);
    _exit(0);
  }
  // With the parent's own write end still open, the read would block if the measurer died without
  // writing.
  close(ends[1]);
  PeakMemory peak{-1, -1};
  const auto got = read(ends[0], &peak, sizeof peak);
  close(ends[0]);
  waitpid(measurer, nullptr, 0);
  if (got != sizeof peak || peak.program < 0) {
    throw std::runtime_error("no peak memory measured for " + binary);
  }
  return peak;
}

long long instructions(const std::string& binary, const std::vector<Keystroke>& keys,
                       const std::vector<std::size_t>& totals) {
  const testing::ScratchFolder folder;
  const testing::ScratchFolder results;
  const auto out = results.path() / "callgrind.out";
  const testing::SessionOptions options = optionsIn(folder, {"/usr/bin/valgrind", "--tool=callgrind", "-q",
                                                             "--log-file=" + (results.path() / "log").string(),
                                                             "--callgrind-out-file=" + out.string(), binary});
  {
    // callgrind writes its file as the program ends, so the session closes before the file is
    // opened.
    PtySession session(options);
    playToTheEnd(session, keys, totals, 60s);
  }
  std::ifstream in(out);
  static const std::regex totalsLine(R"(^(?:summary|totals): (\d+))");
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, totalsLine)) {
      return std::stoll(match[1].str());
    }
  }
  throw std::runtime_error("callgrind wrote no totals for " + binary);
}

// Takes a copy to sort, and needs at least one value; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace colorsetup::bench
