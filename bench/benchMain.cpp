// `make bench`: the program's bytes on the wire beside ncurses drawing the
// same screens, and its start-up, echo, memory and instructions beside a
// floor program. Prints one table and, given a README, writes it there.
#include "harness/ScratchFolder.h"
#include "lowerBound.h"
#include "programFigures.h"
#include "replayThroughNcurses.h"
#include "report.h"
#include "runSession.h"

#include <algorithm>
#include <iostream>
#include <numeric>

namespace {

using namespace colorsetup::bench;

// A start bit, eight data bits and a stop bit, which makes 960 bytes a second at 9600 baud.
constexpr double serialBitsPerByte = 10;
constexpr double serialBaud = 9600;

// Writes the escape byte as `\e`, so that the terminal showing the detail prints a sequence
// instead of obeying it; other bytes pass unchanged.
std::string printable(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    text += byte == '\x1b' ? std::string("\\e") : std::string(1, byte);
  }
  return text;
}

// A terminal the sessions run on, and the description ncurses draws with.
struct Terminal {
  std::string name; // as the tables call it
  std::string term;
  std::optional<std::string> colorterm;
  std::string ncursesTerm;
  // The default background it answers with, where it answers: black makes
  // the program take it for black.
  std::optional<std::string> background = std::nullopt;
};

constexpr const char* blackAnswer = "rgb:0000/0000/0000";

const std::vector<Terminal>& terminals() {
  static const std::vector<Terminal> all{
      {"xterm-256color", "xterm-256color", std::nullopt, "xterm-256color"},
      {"tmux-256color", "tmux-256color", std::nullopt, "tmux-256color"},
      {"tmux-256color, black", "tmux-256color", std::nullopt, "tmux-256color", blackAnswer},
      {"linux", "linux", std::nullopt, "linux"},
      {"kitty", "kitty", std::nullopt, "kitty"},
      {"24-bit", "xterm-256color", "truecolor", "xterm-direct2"},
  };
  return all;
}

struct Captured {
  Session session;
  Terminal terminal;
  SessionRun run;
  Replay plain;                         // ncurses in its own white on black
  std::optional<Replay> defaultColours; // ncurses with use_default_colors, where the pairs suffice
  std::vector<std::size_t> floor;
};

// The frames that show the program's screen: after those where the terminal
// is still as it was, all in its own colours, which only the questions the
// program asks it before drawing leave; up to the first that shows text in
// the terminal's own foreground, which the program prints after it gave the
// terminal back (its finish report). Plain ncurses has no such colour.
struct ScreenFrames {
  std::size_t first = 0;
  std::size_t end = 0;
};

ScreenFrames framesOfTheScreen(const std::vector<CapturedScreen>& frames) {
  using colorsetup::testing::ScreenCell;
  using colorsetup::testing::terminalDefaultColor;
  const auto anyCell = [](const CapturedScreen& frame, auto is) {
    return std::any_of(frame.cells.begin(), frame.cells.end(),
                       [&](const auto& row) { return std::any_of(row.begin(), row.end(), is); });
  };
  const auto untouched = [&](const CapturedScreen& frame) {
    return !anyCell(frame, [](const ScreenCell& cell) {
      return cell.foreground != terminalDefaultColor || cell.background != terminalDefaultColor;
    });
  };
  const auto givenBack = [&](const CapturedScreen& frame) {
    return anyCell(
        frame, [](const ScreenCell& cell) { return cell.glyph != U' ' && cell.foreground == terminalDefaultColor; });
  };
  const auto first = std::find_if_not(frames.begin(), frames.end(), untouched);
  return {static_cast<std::size_t>(first - frames.begin()),
          static_cast<std::size_t>(std::find_if(first, frames.end(), givenBack) - frames.begin())};
}

// On a terminal whose own background is black, that background shows black.
std::vector<CapturedScreen> withBlackAsDefault(std::vector<CapturedScreen> frames) {
  for (CapturedScreen& frame : frames) {
    for (auto& row : frame.cells) {
      for (colorsetup::testing::ScreenCell& cell : row) {
        cell.background = cell.background == colorsetup::testing::terminalDefaultColor ? 0 : cell.background;
      }
    }
  }
  return frames;
}

// ncurses asks the terminal nothing, so it sends nothing before the screen;
// any program would print the same after giving the terminal back, so
// ncurses is given the program's own bytes for those frames.
Replay aroundTheScreen(const SessionRun& run, ScreenFrames screen, const Replay& drawn) {
  const std::vector<std::size_t> bytes = frameBytesOf(run);
  Replay replay{std::vector<std::size_t>(screen.first, 0), drawn.output};
  replay.bytes.insert(replay.bytes.end(), drawn.bytes.begin(), drawn.bytes.end());
  std::size_t offset =
      std::accumulate(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(screen.end), std::size_t{0});
  for (std::size_t k = screen.end; k < bytes.size(); ++k) {
    replay.bytes.push_back(bytes[k]);
    replay.output += run.output.substr(offset, bytes[k]);
    offset += bytes[k];
  }
  return replay;
}

// Regroups the replay's byte counts from frames to the steps of `run`, so that they can be set
// beside the program's. `output` stays whole; `printDetail` cuts it up by these counts.
Replay bySteps(const SessionRun& run, Replay replay) {
  replay.bytes = perStep(run, replay.bytes);
  return replay;
}

// The start value is a `std::size_t` because `accumulate` sums in the type of its start value; a
// plain 0 would sum in `int`.
std::size_t total(const std::vector<std::size_t>& bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), std::size_t{0});
}

// The keyboard waits after the start: every step but the first screen and
// the last, which ends the run.
template <typename Each> void forEachWait(const Captured& captured, Each each) {
  // Written as `k + 1 < size` because the size is unsigned: with no steps, `size - 1` would wrap
  // round to a huge number. Nine steps give k = 1 to 7.
  for (std::size_t k = 1; k + 1 < captured.run.steps.size(); ++k) {
    each(captured.run.steps[k], captured.plain.bytes[k]);
  }
}

std::vector<std::string> sessionRow(const Captured& c) {
  const auto ours = static_cast<double>(c.run.output.size());
  const auto plain = static_cast<double>(total(c.plain.bytes));
  int above = 0;
  int mostWrites = 0;
  forEachWait(c, [&](const Step& step, std::size_t theirBytes) {
    above += step.bytes > theirBytes ? 1 : 0;
    mostWrites = std::max(mostWrites, step.writes);
  });
  return {c.session.name,
          c.terminal.name,
          fixed(ours, 0),
          fixed(plain, 0),
          c.defaultColours ? std::to_string(total(c.defaultColours->bytes)) : "too few pairs",
          ratio(ours, plain),
          std::to_string(total(c.floor)),
          ratio(ours, static_cast<double>(total(c.floor))),
          std::to_string(above) + " of " + std::to_string(c.run.steps.size() - 2),
          std::to_string(mostWrites)};
}

std::string sessionTable(const std::vector<Captured>& captures) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(captures.size());
  for (const Captured& captured : captures) {
    rows.push_back(sessionRow(captured));
  }
  return markdownTable({{"Session", true},
                        {"Terminal", true},
                        {"ours", false},
                        {"ncurses", false},
                        {"ncurses, default colours", false},
                        {"ours / ncurses", false},
                        {"lower bound", false},
                        {"ours / lower bound", false},
                        {"waits above ncurses", false},
                        {"writes per wait, most", false}},
                       rows);
}

void addFirstScreenRows(std::vector<Row>& rows, const Captured& c) {
  const auto ours = static_cast<double>(c.run.steps.front().bytes);
  const auto theirs = static_cast<double>(c.plain.bytes.front());
  rows.push_back({"bytes, first screen (" + c.terminal.name + ")", fixed(ours, 0), fixed(theirs, 0),
                  ratio(ours, theirs), "<= 1.00"});
  // The ratio is again that of the bytes, as the factor from bytes to seconds cancels out. 1920
  // bytes, for example, take 1920 * 10 / 9600 = 2.00 seconds.
  rows.push_back({"seconds of the first screen at 9600 baud (" + c.terminal.name + ")",
                  fixed(ours * serialBitsPerByte / serialBaud, 2), fixed(theirs * serialBitsPerByte / serialBaud, 2),
                  ratio(ours, theirs), ""});
}

// The step that pastes many keys at once: one wait, one write.
void addPasteRows(std::vector<Row>& rows, const Captured& c) {
  for (std::size_t k = 0; k < c.run.steps.size(); ++k) {
    const Step& step = c.run.steps[k];
    // The step is known by the name that `pastedAnswer` gives its first keystroke; a session
    // without such a step adds no rows.
    if (step.key == pastedKeys) {
      const std::string where = " (" + c.terminal.name + ")";
      const auto ours = static_cast<double>(step.bytes);
      const auto theirs = static_cast<double>(c.plain.bytes[k]);
      rows.push_back({"bytes, 255 keys pasted into one answer" + where, fixed(ours, 0), fixed(theirs, 0),
                      ratio(ours, theirs), ""});
      rows.push_back(
          {"write calls, 255 keys pasted into one answer" + where, std::to_string(step.writes), "", "", "1"});
    }
  }
}

// Returns a reference into `captures`, so the vector must not grow while a caller holds it; `main`
// looks things up only after its capture loop has ended.
const Captured& find(const std::vector<Captured>& captures, std::string_view session, std::string_view terminal) {
  for (const Captured& captured : captures) {
    if (captured.session.name == session && captured.terminal.name == terminal) {
      return captured;
    }
  }
  throw std::logic_error("no session " + std::string(session) + " on " + std::string(terminal));
}

// Every step of every session, for finding where the bytes go.
void printDetail(const std::vector<Captured>& captures) {
  for (const Captured& c : captures) {
    std::cerr << c.session.name << ", " << c.terminal.name << ":\n";
    std::size_t offset = 0;
    std::size_t theirOffset = 0;
    for (std::size_t k = 0; k < c.run.steps.size(); ++k) {
      const Step& step = c.run.steps[k];
      std::cerr << "  " << k << " " << step.key << ": ours " << step.bytes << " in " << step.writes
                << " writes, ncurses " << c.plain.bytes[k] << ", lower bound " << c.floor[k] << "\n";
      // Shows the bytes themselves only where the program needed more than ncurses, and leaves out
      // steps of 1200 bytes or more, which would flood the listing.
      if (step.bytes > c.plain.bytes[k] && step.bytes < 1200) {
        std::cerr << "    ours    " << printable(c.run.output.substr(offset, step.bytes)) << "\n    ncurses "
                  << printable(c.plain.output.substr(theirOffset, c.plain.bytes[k])) << "\n";
      }
      // Both offsets move on for every step, printed or not, as each output is one unbroken
      // string: after steps of 500 and 20 bytes the third begins at 520.
      offset += step.bytes;
      theirOffset += c.plain.bytes[k];
    }
  }
}

// Goes to the error stream, which keeps it apart from the tables on standard output.
void printProgress(const std::string& what) {
  std::cerr << "bench: " << what << "\n";
}

} // namespace

int main(int argc, char** argv) {
  // `--detail [SESSION]`: the steps of every session, or of one, and nothing else.
  const bool detail = argc > 1 && std::string_view(argv[1]) == "--detail";
  const std::string onlySession = detail && argc > 2 ? argv[2] : "";
  // `--programs`: start-up, echo, memory and instructions, and nothing else.
  const bool programsOnly = argc > 1 && std::string_view(argv[1]) == "--programs";
  const std::string readme = argc > 1 && !detail && !programsOnly ? argv[1] : "";
  const std::string program = BENCH_COLORSETUP;
  const std::string floorProgram = BENCH_FLOOR;
  const std::string replayProgram = BENCH_REPLAY;
  try {
    const std::string machineAtStart = machineDescription();
    const colorsetup::testing::ScratchFolder work;
    std::vector<std::string> ncursesTerms;
    for (const Terminal& terminal : terminals()) {
      ncursesTerms.push_back(terminal.ncursesTerm);
    }
    const ReplayTerminals replayTerminals = compileReplayTerminals(work.path(), ncursesTerms);
    // Before the sessions are captured, while this process is small: the
    // timed programs start as copies of it.
    const ProgramFigures programFigures =
        detail ? ProgramFigures{}
               : measurePrograms({program, floorProgram, BENCH_NCURSES, BENCH_PEAK}, replayTerminals.terminfo,
                                 ReplayTerminals::nameFor("xterm-256color"));
    if (programsOnly) {
      std::cout << markdownTable(programFigures.rows) << "\n" << programFigures.memoryNote << "\n";
      return 0;
    }
    std::vector<Captured> captures;
    for (const Session& session : benchSessions()) {
      if (!onlySession.empty() && session.name != onlySession) {
        continue;
      }
      for (const Terminal& terminal : terminals()) {
        printProgress("session " + session.name + ", " + terminal.name);
        Captured c{
            session, terminal, runSession(session, {program, terminal.term, terminal.colorterm, terminal.background}),
            {},      {},       {}};
        // ncurses draws the very frames the program sent, busy ones too.
        const std::vector<CapturedScreen> captured = framesOf(c.run);
        const ScreenFrames screenFrames = framesOfTheScreen(captured);
        const std::vector<CapturedScreen> frames =
            terminal.background == blackAnswer ? withBlackAsDefault(captured) : captured;
        const std::vector<CapturedScreen> screens(frames.begin() + static_cast<std::ptrdiff_t>(screenFrames.first),
                                                  frames.begin() + static_cast<std::ptrdiff_t>(screenFrames.end));
        const auto replay = [&](NcursesStart start) {
          std::optional<Replay> drawn =
              replayThroughNcurses(screens, replayTerminals, terminal.ncursesTerm, start, replayProgram);
          return drawn ? std::optional(bySteps(c.run, aroundTheScreen(c.run, screenFrames, *drawn))) : std::nullopt;
        };
        c.plain = replay(NcursesStart::plain).value(); // white on black is always pair 0
        c.defaultColours = replay(NcursesStart::defaultColours);
        c.floor = perStep(c.run, changedGlyphBytes(frames));
        captures.push_back(std::move(c));
      }
    }
    if (detail) {
      printDetail(captures);
      std::cout << sessionTable(captures);
      return 0;
    }
    std::vector<Row> rows;
    addFirstScreenRows(rows, find(captures, "defaults", "xterm-256color"));
    addFirstScreenRows(rows, find(captures, "defaults", "24-bit"));
    for (const Terminal& terminal : terminals()) {
      addPasteRows(rows, find(captures, "paste", terminal.name));
    }
    rows.insert(rows.end(), programFigures.rows.begin(), programFigures.rows.end());

    std::ostringstream figures;
    figures << sessionTable(captures) << "\n"
            << markdownTable(rows) << "\n"
            << "Machine: " << machineAtStart << " at the start; " << machineDescription() << " at the end.\n"
            << programFigures.memoryNote << "\n";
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
