// `make bench`: the program's bytes on the wire beside ncurses drawing the
// same screens, and its start-up, echo, memory and instructions beside a
// floor program. Prints one table and, given a README, writes it there.
#include "harness/ScratchFolder.h"
#include "measure.h"
#include "replayThroughNcurses.h"
#include "report.h"
#include "runSession.h"

#include <algorithm>
#include <iostream>
#include <numeric>

namespace {

using namespace colorsetup::bench;

constexpr int timedRuns = 25;
constexpr int memoryRuns = 5;
constexpr double serialBitsPerByte = 10;
constexpr double serialBaud = 9600;

std::string printable(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    text += byte == '\x1b' ? std::string("\\e") : std::string(1, byte);
  }
  return text;
}

struct Colours {
  std::string name; // as the table calls them
  std::optional<std::string> colorterm;
  std::string ncursesTerminal;
};

struct Captured {
  Session session;
  Colours colours;
  SessionRun run;
  Replay replay;
};

std::vector<CapturedScreen> screensOf(const SessionRun& run) {
  std::vector<CapturedScreen> screens;
  for (const Step& step : run.steps) {
    screens.push_back(step.screen);
  }
  return screens;
}

std::size_t total(const std::vector<std::size_t>& bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), std::size_t{0});
}

std::size_t total(const SessionRun& run) {
  return run.output.size();
}

// The keyboard waits after the start: every step but the first screen and
// the last, which ends the run.
template <typename Each> void forEachWait(const Captured& captured, Each each) {
  for (std::size_t k = 1; k + 1 < captured.run.steps.size(); ++k) {
    each(captured.run.steps[k], captured.replay.bytes[k]);
  }
}

void addByteRows(std::vector<Row>& rows, const Captured& c) {
  const std::string where = " (" + c.session.name + ", " + c.colours.name + ")";
  if (c.session.name == "defaults") {
    const auto ours = static_cast<double>(c.run.steps.front().bytes);
    const auto theirs = static_cast<double>(c.replay.bytes.front());
    rows.push_back({"bytes, first screen (" + c.colours.name + ")", fixed(ours, 0), fixed(theirs, 0),
                    ratio(ours, theirs), "<= 1.00"});
    rows.push_back({"seconds of the first screen at 9600 baud (" + c.colours.name + ")",
                    fixed(ours * serialBitsPerByte / serialBaud, 2), fixed(theirs * serialBitsPerByte / serialBaud, 2),
                    ratio(ours, theirs), ""});
  }
  const auto ours = static_cast<double>(total(c.run));
  const auto theirs = static_cast<double>(total(c.replay.bytes));
  rows.push_back({"bytes, whole session" + where, fixed(ours, 0), fixed(theirs, 0), ratio(ours, theirs), "<= 1.00"});
  double oursPerWait = 0;
  double theirsPerWait = 0;
  int waits = 0;
  int above = 0;
  int mostWrites = 0;
  forEachWait(c, [&](const Step& step, std::size_t theirBytes) {
    oursPerWait += static_cast<double>(step.bytes);
    theirsPerWait += static_cast<double>(theirBytes);
    ++waits;
    above += step.bytes > theirBytes ? 1 : 0;
    mostWrites = std::max(mostWrites, step.writes);
  });
  rows.push_back({"bytes per keyboard wait, mean over " + std::to_string(waits) + where, fixed(oursPerWait / waits, 1),
                  fixed(theirsPerWait / waits, 1), ratio(oursPerWait, theirsPerWait), ""});
  rows.push_back({"keyboard waits where ours sends more" + where, std::to_string(above), "", "", "0"});
  rows.push_back({"write calls per keyboard wait, most" + where, std::to_string(mostWrites), "", "", "1"});
  for (std::size_t k = 0; k < c.run.steps.size(); ++k) {
    const Step& step = c.run.steps[k];
    if (step.key == pastedKeys) {
      const auto pasteOurs = static_cast<double>(step.bytes);
      const auto pasteTheirs = static_cast<double>(c.replay.bytes[k]);
      rows.push_back({"bytes, 255 keys pasted into one answer" + where, fixed(pasteOurs, 0), fixed(pasteTheirs, 0),
                      ratio(pasteOurs, pasteTheirs), ""});
      rows.push_back(
          {"write calls, 255 keys pasted into one answer" + where, std::to_string(step.writes), "", "", "1"});
    }
  }
}

// Every step of every session, for finding where the bytes go.
void printDetail(const std::vector<Captured>& captures) {
  for (const Captured& c : captures) {
    std::cerr << c.session.name << ", " << c.colours.name << ":\n";
    std::size_t offset = 0;
    std::size_t theirOffset = 0;
    for (std::size_t k = 0; k < c.run.steps.size(); ++k) {
      const Step& step = c.run.steps[k];
      std::cerr << "  " << k << " " << step.key << ": ours " << step.bytes << " in " << step.writes
                << " writes, ncurses " << c.replay.bytes[k] << "\n";
      if (step.bytes > c.replay.bytes[k] && step.bytes < 1200) {
        std::cerr << "    ours    " << printable(c.run.output.substr(offset, step.bytes)) << "\n    ncurses "
                  << printable(c.replay.output.substr(theirOffset, c.replay.bytes[k])) << "\n";
      }
      offset += step.bytes;
      theirOffset += c.replay.bytes[k];
    }
  }
}

std::vector<Keystroke> floorKeys() {
  return parseKeys("1\r");
}

void printProgress(const std::string& what) {
  std::cerr << "bench: " << what << "\n";
}

} // namespace

int main(int argc, char** argv) {
  const bool detail = argc > 1 && std::string_view(argv[1]) == "--detail";
  const std::string readme = argc > 1 && !detail ? argv[1] : "";
  const std::string program = BENCH_COLORSETUP;
  const std::string floorProgram = BENCH_FLOOR;
  const std::string replayProgram = BENCH_REPLAY;
  try {
    const std::string machineAtStart = machineDescription();
    // Memory first, while this process is small: its children start as copies of it.
    printProgress("peak memory");
    const Session defaults = benchSessions().front();
    std::vector<double> ourPeaks;
    std::vector<double> floorPeaks;
    long inherited = 0;
    for (int run = 0; run < memoryRuns; ++run) {
      const PeakMemory ours = peakMemory(program, defaults.keys);
      const PeakMemory floor = peakMemory(floorProgram, floorKeys());
      ourPeaks.push_back(static_cast<double>(ours.program));
      floorPeaks.push_back(static_cast<double>(floor.program));
      inherited = std::max({inherited, ours.inherited, floor.inherited});
    }

    const colorsetup::testing::ScratchFolder work;
    const ReplayTerminals terminals = compileReplayTerminals(work.path());
    const std::vector<Colours> colourings{{"256 colours", std::nullopt, terminals.indexed},
                                          {"24-bit colour", "truecolor", terminals.direct}};
    std::vector<Captured> captures;
    for (const Colours& colours : colourings) {
      for (const Session& session : benchSessions()) {
        printProgress("session " + session.name + ", " + colours.name);
        Captured captured{session, colours, runSession(session, {program, colours.colorterm}), {}};
        captured.replay =
            replayThroughNcurses(screensOf(captured.run), terminals, colours.ncursesTerminal, replayProgram);
        captures.push_back(std::move(captured));
      }
    }
    if (detail) {
      printDetail(captures);
    }
    const SessionRun floorRun = runSession({"floor", floorKeys()}, {floorProgram, std::nullopt});

    printProgress("start-up and echo, " + std::to_string(timedRuns) + " runs each");
    const Captured& longRun = captures.at(1);
    const Measured ours{program, longRun.run.steps.at(0).bytes, longRun.run.steps.at(1).bytes};
    const Measured floor{floorProgram, floorRun.steps.at(0).bytes, floorRun.steps.at(1).bytes};
    std::vector<double> ourStartups, floorStartups, ourEchoes, floorEchoes;
    for (int run = 0; run < timedRuns; ++run) {
      // Taking turns at going first spreads whatever the order costs.
      const bool oursFirst = run % 2 == 0;
      const Latency first = timeOneRun(oursFirst ? ours : floor);
      const Latency second = timeOneRun(oursFirst ? floor : ours);
      const Latency& mine = oursFirst ? first : second;
      const Latency& floors = oursFirst ? second : first;
      ourStartups.push_back(mine.startup);
      floorStartups.push_back(floors.startup);
      ourEchoes.push_back(mine.echo);
      floorEchoes.push_back(floors.echo);
    }

    printProgress("instructions under callgrind");
    const auto totalsOf = [](const SessionRun& run) {
      std::vector<std::size_t> totals;
      std::size_t sum = 0;
      for (const Step& step : run.steps) {
        totals.push_back(sum += step.bytes);
      }
      return totals;
    };
    const double floorInstructions = static_cast<double>(instructions(floorProgram, floorKeys(), totalsOf(floorRun)));

    std::vector<Row> rows;
    for (const Captured& captured : captures) {
      addByteRows(rows, captured);
    }
    const double startup = median(ourStartups);
    const double floorStartup = median(floorStartups);
    const double echo = median(ourEchoes);
    const double floorEcho = median(floorEchoes);
    rows.push_back({"ms from start to the first prompt, median of " + std::to_string(timedRuns), fixed(startup, 2),
                    fixed(floorStartup, 2), ratio(startup, floorStartup), "<= 1.50"});
    rows.push_back({"ms from a key to its echo, median of " + std::to_string(timedRuns), fixed(echo, 3),
                    fixed(floorEcho, 3), ratio(echo, floorEcho), "<= 1.50"});
    const double peak = median(ourPeaks);
    const double floorPeak = median(floorPeaks);
    rows.push_back(
        {"peak resident set, KiB (defaults)", fixed(peak, 0), fixed(floorPeak, 0), ratio(peak, floorPeak), "<= 1.50"});
    for (std::size_t k = 0; k < 2; ++k) {
      const Captured& captured = captures.at(k);
      const auto count = static_cast<double>(instructions(program, captured.session.keys, totalsOf(captured.run)));
      rows.push_back({"instructions under callgrind (" + captured.session.name + ")", fixed(count, 0),
                      fixed(floorInstructions, 0), ratio(count, floorInstructions), ""});
    }

    std::ostringstream figures;
    figures << markdownTable(rows) << "\n"
            << "Machine: " << machineAtStart << " at the start; " << machineDescription() << " at the end.\n"
            << "Peak memory counts only where it exceeds the " << inherited
            << " KiB of the process that starts the program.\n";
    std::cout << figures.str();
    if (!readme.empty()) {
      replaceFigures(readme, figures.str());
      std::cout << "written to " << readme << "\n";
    }
  } catch (const std::exception& failure) {
    std::cerr << "bench: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
