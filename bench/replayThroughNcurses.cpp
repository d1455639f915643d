/*
 * Measures what ncurses writes for a series of captured screens, by running the replay program in
 * a process of its own. compileReplayTerminals comes first and makes the terminal descriptions
 * that replayThroughNcurses points the program at. The screens go over in a scratch file; the
 * running byte counts come back on standard output and the drawn bytes in a second file. A result
 * is returned only after those bytes, fed to a virtual terminal, have shown the same screens.
 */
#include "replayThroughNcurses.h"

#include "harness/ScratchFolder.h"
#include "readWhole.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace colorsetup::bench {

namespace {

std::string shellQuoted(const std::filesystem::path& path) {
  std::string text(1, '\'');
  text.append(path.string()).push_back('\'');
  return text;
}

// The command's standard output, or nothing where it exits with
// `refusedStatus`; throws when it fails otherwise.
std::optional<std::string> runCommand(const std::string& command, int refusedStatus = -1) {
  FILE* pipe = popen(command.c_str(), "r"); // NOLINT(cert-env33-c): the commands are the bench's own
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run " + command);
  }
  std::string output;
  std::array<char, 4096> buffer{};
  // Reads to the end before pclose, which waits for the command: one blocked on a full pipe would
  // never finish.
  for (std::size_t count = 0; (count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    output.append(buffer.data(), count);
  }
  const int status = pclose(pipe);
  // An exit status lies between 0 and 255, so the default of -1 matches none and such callers get
  // the output or an exception.
  if (WIFEXITED(status) && WEXITSTATUS(status) == refusedStatus) {
    return std::nullopt;
  }
  if (status != 0) {
    throw std::runtime_error("failed: " + command + "\n" + output);
  }
  return output;
}

// One terminal takes all the pieces in turn, because ncurses sends only what changed since the
// screen before. With counts 100 and 40, the second screen is checked after bytes 100 to 139.
void checkShowsScreens(const Replay& replay, const std::vector<CapturedScreen>& screens) {
  testing::VirtualTerminal terminal(screenRows, screenColumns);
  std::size_t fed = 0;
  for (std::size_t k = 0; k < screens.size(); ++k) {
    terminal.feed(std::string_view(replay.output).substr(fed, replay.bytes[k]));
    fed += replay.bytes[k];
    if (const std::string difference = firstDifference(screens[k], captureScreen(terminal)); !difference.empty()) {
      throw std::runtime_error("the replay through ncurses differs at screen " + std::to_string(k) + ": " + difference);
    }
  }
}

} // namespace

ReplayTerminals compileReplayTerminals(const std::filesystem::path& folder, const std::vector<std::string>& terms) {
  ReplayTerminals terminals;
  terminals.terminfo = folder / "terminfo";
  const auto source = folder / "bench.ti";
  {
    std::ofstream out(source);
    for (const std::string& term : terms) {
      // The cancelled capabilities stand before use=, since tic lets what comes first win over the
      // entry it draws in.
      out << ReplayTerminals::nameFor(term) << "|" << term << " on the main screen,\n\tsmcup@, rmcup@, use=" << term
          << ",\n";
    }
  }
  // -x keeps capabilities outside the standard set, among them the Ss that shapeCursorAndRing
  // looks up. Errors join standard output so that the exception can quote them.
  runCommand("tic -x -o " + shellQuoted(terminals.terminfo) + " " + shellQuoted(source) + " 2>&1");
  if (!std::filesystem::exists(terminals.terminfo)) {
    throw std::runtime_error("tic made no terminal descriptions; is ncurses-term installed?");
  }
  return terminals;
}

std::optional<Replay> replayThroughNcurses(const std::vector<CapturedScreen>& screens, const ReplayTerminals& terminals,
                                           const std::string& term, NcursesStart start,
                                           const std::string& replayProgram) {
  const testing::ScratchFolder folder;
  const auto screensFile = folder.path() / "screens.txt";
  const auto outputFile = folder.path() / "ncurses.out";
  {
    std::ofstream out(screensFile);
    writeScreens(out, screens);
  }
  const std::optional<std::string> written =
      runCommand("TERMINFO=" + shellQuoted(terminals.terminfo) + " LINES=" + std::to_string(screenRows) +
                     " COLUMNS=" + std::to_string(screenColumns) + " " + shellQuoted(replayProgram) + " " +
                     shellQuoted(screensFile) + " " + ReplayTerminals::nameFor(term) + " " + shellQuoted(outputFile) +
                     (start == NcursesStart::defaultColours ? " default-colours" : ""),
                 tooFewPairs);
  if (!written) {
    return std::nullopt;
  }
  std::istringstream offsets(*written);
  Replay replay;
  std::size_t previous = 0;
  // The program prints running totals: 120, 150, 150 become 120, 30 and 0 bytes. The first count
  // also holds what ncurses sends to start up.
  for (std::size_t offset = 0; offsets >> offset;) {
    replay.bytes.push_back(offset - previous);
    previous = offset;
  }
  // Must precede checkShowsScreens, which indexes the byte counts by screen without a check.
  if (replay.bytes.size() != screens.size()) {
    throw std::runtime_error("the replay program drew " + std::to_string(replay.bytes.size()) + " of " +
                             std::to_string(screens.size()) + " screens");
  }
  replay.output = readWhole(outputFile);
  checkShowsScreens(replay, screens);
  return replay;
}

} // namespace colorsetup::bench
