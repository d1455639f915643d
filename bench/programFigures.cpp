#include "programFigures.h"

#include "harness/ScratchFolder.h"
#include "measure.h"
#include "runSession.h"

#include <algorithm>
#include <array>
#include <iostream>

namespace colorsetup::bench {

namespace {

constexpr int timedRuns = 25;
constexpr int memoryRuns = 5;

// A program with the keys of its whole run and the byte totals they bring,
// and the same for its first answer, timed: the ncurses program shows
// another session's frames there.
struct Subject {
  Program program;
  std::vector<Keystroke> run;
  std::vector<std::size_t> runTotals;
  Program timed;
  Keystroke echoed;
  std::vector<std::size_t> echoTotals;
};

Subject subject(const Program& program, const std::vector<Keystroke>& run, const Program& timed,
                const Keystroke& echoed) {
  return {program, run, outputTotals(program, run, true), timed, echoed, outputTotals(timed, {echoed}, false)};
}

struct Samples {
  std::vector<double> startup, echo, peak;
  Instructions instructions;
};

// The figure of one of ours against the ncurses program's and the floor's.
void addPair(std::vector<Row>& rows, const std::string& figure, const std::array<double, 3>& values, int decimals,
             const std::string& againstNcurses, const std::string& againstFloor) {
  rows.push_back({figure + ", against the ncurses program", fixed(values[0], decimals), fixed(values[1], decimals),
                  ratio(values[0], values[1]), againstNcurses});
  rows.push_back({figure + ", against the floor", fixed(values[0], decimals), fixed(values[2], decimals),
                  ratio(values[0], values[2]), againstFloor});
}

} // namespace

ProgramFigures measurePrograms(const Binaries& binaries, const std::filesystem::path& terminfo,
                               const std::string& ncursesTerm) {
  const std::vector<Session> sessions = benchSessions();
  const Session& defaults = sessions.at(0);
  const Session& typing = sessions.at(1); // its first key is the digit 1 at the first question
  const testing::ScratchFolder work;
  std::cerr << "bench: the ncurses program's frames\n";
  const Program ours{"colorsetup", {binaries.program}, {}, "xterm-256color", defaults.firstPrompt};
  const auto showing = [&](const Session& session, const std::string& folder) {
    std::filesystem::create_directory(work.path() / folder);
    return ncursesShowing(runSession(session, {binaries.program, "xterm-256color", std::nullopt}), session.firstPrompt,
                          work.path() / folder, binaries.ncurses, terminfo, ncursesTerm);
  };
  // The ncurses program's start-up and echo are those of the session whose
  // first key is the digit; its memory and instructions those of defaults.
  const Program ncursesDefaults = showing(defaults, "defaults");
  const Program ncursesTyping = showing(typing, "typing");
  const Program floor{"floor", {binaries.floor}, {}, "xterm-256color", "Floor: one coloured line"};
  // Told its colours, the program asks the terminal nothing at its start:
  // timed too, beside its start with the question and the answer.
  const Program told{"colorsetup --color-mode=256",
                     {binaries.program, "--color-mode=256"},
                     {},
                     "xterm-256color",
                     defaults.firstPrompt};
  const Keystroke& digit = typing.keys.front();
  const std::array<Subject, 4> whole{
      subject(ours, defaults.keys, ours, digit), subject(ncursesDefaults, defaults.keys, ncursesTyping, digit),
      subject(floor, parseKeys("1\r"), floor, digit), subject(told, defaults.keys, told, digit)};

  std::array<Samples, 4> samples;
  long inherited = 0;
  std::cerr << "bench: start-up and echo, " << timedRuns << " runs each; peak memory; instructions\n";
  for (int run = 0; run < timedRuns; ++run) {
    // Taking turns at going first spreads whatever the order costs.
    for (std::size_t turn = 0; turn < whole.size(); ++turn) {
      const std::size_t k = (turn + static_cast<std::size_t>(run)) % whole.size();
      const Latency latency = timeOneRun(whole[k].timed, whole[k].echoed, whole[k].echoTotals);
      samples[k].startup.push_back(latency.startup);
      samples[k].echo.push_back(latency.echo);
    }
  }
  for (std::size_t k = 0; k < 3; ++k) {
    for (int run = 0; run < memoryRuns; ++run) {
      const PeakMemory peak = peakMemory(whole[k].program, whole[k].run, whole[k].runTotals, binaries.launcher);
      samples[k].peak.push_back(static_cast<double>(peak.program));
      inherited = std::max(inherited, peak.inherited);
    }
    samples[k].instructions = instructions(whole[k].program, whole[k].run, whole[k].runTotals);
  }

  const auto each = [&](auto figure, std::size_t ourIndex = 0) {
    return std::array<double, 3>{figure(samples.at(ourIndex)), figure(samples[1]), figure(samples[2])};
  };
  const auto startup = [](const Samples& s) { return median(s.startup); };
  const auto echo = [](const Samples& s) { return median(s.echo); };
  ProgramFigures figures;
  const std::string runs = ", median of " + std::to_string(timedRuns);
  addPair(figures.rows, "ms from the start to the last byte of the first screen" + runs, each(startup), 2, "< 1.00",
          "<= 1.50");
  addPair(figures.rows, "the same with --color-mode=256", each(startup, 3), 2, "< 1.00", "<= 1.50");
  addPair(figures.rows, "ms from a key to the last byte of its echo" + runs, each(echo), 3, "< 1.00", "<= 1.50");
  addPair(figures.rows, "the same with --color-mode=256", each(echo, 3), 3, "< 1.00", "<= 1.50");
  addPair(figures.rows, "peak resident set, KiB (defaults), median of " + std::to_string(memoryRuns),
          each([](const Samples& s) { return median(s.peak); }), 0, "< 1.00", "");
  addPair(figures.rows, "instructions up to the first screen",
          each([](const Samples& s) { return static_cast<double>(s.instructions.startup); }), 0, "< 1.00", "");
  addPair(figures.rows, "instructions, whole defaults session",
          each([](const Samples& s) { return static_cast<double>(s.instructions.whole); }), 0, "< 1.00", "");
  figures.memoryNote = "Each program's peak memory counts only where it exceeds the " + std::to_string(inherited) +
                       " KiB of the launcher it starts as a copy of.";
  return figures;
}

} // namespace colorsetup::bench
