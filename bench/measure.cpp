/*
 * Runs a program on a pseudo-terminal and measures its start-up and echo times, peak memory and
 * instruction counts. `outputTotals` comes first: it plays the keys at an unhurried pace and
 * records how many bytes have come out after the start and after each key. The measuring functions
 * take those totals and treat a step as done once its count is reached, so no waiting for silence
 * enters the figures. The totals must therefore come from the same program and the same keys.
 * `ncursesShowing` builds a program to measure that draws the frames recorded in a session.
 */
#include "measure.h"

#include "drive.h"
#include "harness/Dialogue.h"
#include "harness/ScratchFolder.h"
#include "readWhole.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace colorsetup::bench {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::PtySession;

// Longer than the key decoder's wait after a lone Esc.
constexpr auto answerRest = 60ms;

// The wrapper goes before the program's own command, so a launcher or valgrind receives that
// command as its trailing arguments. The options hold only the folder's path: the caller keeps the
// folder alive as long as the session.
testing::SessionOptions optionsIn(const testing::ScratchFolder& folder, const Program& program,
                                  std::vector<std::string> wrapper = {}) {
  folder.addPrerequisites();
  testing::SessionOptions options;
  options.folder = folder.path();
  options.term = program.term;
  options.environment = program.environment;
  options.command = std::move(wrapper);
  options.command.insert(options.command.end(), program.command.begin(), program.command.end());
  options.quietPeriod = 0ms; // the counts say when the output is complete
  return options;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `total` counts from the start of the session, not from the last key, so output that has already
// arrived satisfies it at once.
void waitForBytes(PtySession& session, std::size_t total, std::chrono::milliseconds ceiling = testing::waitCeiling) {
  if (!session.waitFor([&] { return session.terminalOutput().size() >= total; }, ceiling)) {
    throw std::runtime_error("fewer bytes than expected\n" + session.describe());
  }
}

// Takes the first number of the first line that starts with either word: "summary: 1200 30" gives
// 1200.
long long callgrindTotal(const std::filesystem::path& profile) {
  std::ifstream in(profile);
  static const std::regex totalsLine(R"(^(?:summary|totals): (\d+))");
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, totalsLine)) {
      return std::stoll(match[1].str());
    }
  }
  throw std::runtime_error("callgrind wrote no totals in " + profile.string());
}

} // namespace

// The frames of all steps lie back to back in one file, and the step list tells how to divide
// them: steps of 1, 2 and 1 frames give "1,2,1" and four frames. The file must stay in `folder`
// until the returned program has run.
Program ncursesShowing(const SessionRun& run, const std::string& firstPrompt, const std::filesystem::path& folder,
                       const std::string& binary, const std::filesystem::path& terminfo, const std::string& term) {
  const auto frames = folder / "frames.bin";
  std::ofstream out(frames, std::ios::binary);
  std::string steps;
  for (const Step& step : run.steps) {
    for (const CapturedScreen& frame : step.frames) {
      out.write(reinterpret_cast<const char*>(&frame), sizeof frame); // NOLINT: the program reads the same layout
    }
    if (!steps.empty()) {
      steps += ',';
    }
    steps += std::to_string(step.frames.size());
  }
  // Flushing here brings out a write error that the buffer would otherwise hide until the stream
  // closes.
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + frames.string());
  }
  return {"ncurses", {binary, frames.string(), steps}, {"TERMINFO=" + terminfo.string()}, term, firstPrompt};
}

// Returns one entry more than there are keys: 500 bytes at the first prompt and 3 more for the
// first key give 500, 503.
std::vector<std::size_t> outputTotals(const Program& program, const std::vector<Keystroke>& keys, bool untilExit) {
  const testing::ScratchFolder folder;
  testing::SessionOptions options = optionsIn(folder, program);
  // No counts are known yet, so here a pause in the output has to show that an answer is complete.
  options.quietPeriod = answerRest;
  PtySession session(options);
  if (!testing::waitForPrompt(session, program.firstPrompt)) {
    throw std::runtime_error(program.name + " shows no first prompt\n" + session.describe());
  }
  std::vector<std::size_t> totals{session.terminalOutput().size()};
  for (std::size_t k = 0; k < keys.size(); ++k) {
    pressKey(session, keys[k]);
    if (k + 1 == keys.size() && untilExit) {
      if (session.waitForExit() != testing::ProcessEnd::exitedWith(0)) {
        throw std::runtime_error("the keys do not end " + program.name + "\n" + session.describe());
      }
    } else {
      waitForAnswer(session, totals.back());
    }
    totals.push_back(session.terminalOutput().size());
  }
  return totals;
}

// Needs at least two totals, for the first screen and for the first key. The clock starts before
// the session is constructed, so creating the process counts as start-up, while preparing the
// folder does not.
Latency timeOneRun(const Program& program, const Keystroke& key, const std::vector<std::size_t>& totals) {
  const testing::ScratchFolder folder;
  const testing::SessionOptions options = optionsIn(folder, program);
  Latency latency;
  const auto start = Clock::now();
  PtySession session(options);
  waitForBytes(session, totals.at(0));
  latency.startup = millisecondsSince(start);
  const auto pressed = Clock::now();
  pressKey(session, key);
  waitForBytes(session, totals.at(1));
  latency.echo = millisecondsSince(pressed);
  return latency;
}

PeakMemory peakMemory(const Program& program, const std::vector<Keystroke>& keys,
                      const std::vector<std::size_t>& totals, const std::string& launcher) {
  const testing::ScratchFolder folder;
  const testing::ScratchFolder results;
  const auto result = results.path() / "peak";
  {
    // The block ends the session before the launcher's result is read.
    PtySession session(optionsIn(folder, program, {launcher, result.string()}));
    playToTheEnd(session, keys, totals, testing::waitCeiling);
  }
  PeakMemory peak{-1, -1};
  std::istringstream(readWhole(result)) >> peak.program >> peak.inherited;
  // A failed extraction leaves -1 or 0, so this test catches an empty or malformed result as well.
  if (peak.program <= 0 || peak.inherited <= 0) {
    throw std::runtime_error("no peak memory measured for " + program.name);
  }
  return peak;
}

Instructions instructions(const Program& program, const std::vector<Keystroke>& keys,
                          const std::vector<std::size_t>& totals) {
  const testing::ScratchFolder folder;
  const testing::ScratchFolder results;
  const auto out = results.path() / "callgrind.out";
  const testing::SessionOptions options =
      optionsIn(folder, program,
                {"/usr/bin/valgrind", "--tool=callgrind", "-q", "--log-file=" + (results.path() / "log").string(),
                 "--callgrind-out-file=" + out.string()});
  {
    PtySession session(options);
    waitForBytes(session, totals.at(0), 60s);
    // valgrind runs the program in its own process: its id is the session's.
    const std::string dump = "/usr/bin/callgrind_control -d " + std::to_string(session.pid()) + " >/dev/null 2>&1";
    // The dump falls between the first screen and the first key, which splits the count there:
    // start-up goes to the file ending in ".1", the rest to the plain name.
    if (std::system(dump.c_str()) != 0) { // NOLINT(cert-env33-c,concurrency-mt-unsafe): a fixed command
      throw std::runtime_error("callgrind_control could not dump " + program.name + "'s profile");
    }
    playToTheEnd(session, keys, totals, 60s);
  }
  // Where the figures want explaining, the profiles behind them are kept
  // for callgrind_annotate.
  if (const char* keep = std::getenv("COLORSETUP_BENCH_PROFILES")) { // NOLINT(concurrency-mt-unsafe): one thread
    std::filesystem::copy(results.path(), std::filesystem::path(keep) / program.name,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  Instructions counted;
  counted.startup = callgrindTotal(out.string() + ".1");
  // The second profile holds only what ran after the dump: 3000 before it and 500 after make a
  // whole of 3500.
  counted.whole = counted.startup + callgrindTotal(out);
  return counted;
}

// Sorts its own copy, so the caller's order stays. Needs at least one value; 4, 1, 3, 2 give 2.5,
// the mean of the middle two.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace colorsetup::bench
