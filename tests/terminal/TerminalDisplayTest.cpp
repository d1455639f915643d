#include "terminal/TerminalDisplay.h"

#include "harness/VirtualTerminal.h"
#include "support/TerminalChild.h"
#include "terminal/TerminalSpeaker.h"

#include <array>
#include <csignal>
#include <gtest/gtest.h>

namespace colorsetup {
namespace {

using testing::Checks;
using testing::readable;
using testing::say;
using testing::ScreenCell;
using testing::TerminalChild;
using testing::terminalDefaultColor;
using testing::VirtualTerminal;

// Marks in the output that show on no screen: window titles.
constexpr std::string_view firstFrame = "\x1b]2;first frame\x07";
constexpr std::string_view secondUpdate = "\x1b]2;second update\x07";
constexpr std::string_view resized = "\x1b]2;resized\x07";

// What the text screen holds, as the display is given it.
struct ScreenImage {
  CellGrid cells{};
  CursorState cursor;
  int borderRegister = 0;
  [[nodiscard]] ScreenView view() const { return {cells, cursor, borderRegister}; }
};

std::string betweenTheMarks(const std::string& output, std::string_view from, std::string_view to) {
  const auto start = output.find(from) + from.size();
  return output.substr(start, output.find(to) - start);
}

TEST(TerminalDisplay, DrawsOnPresentRepaintsAfterAResizeAndGivesTheTerminalBackAtTheEnd) {
  TerminalChild child([](Checks& checks) {
    Terminal terminal;
    TerminalDisplay display(terminal);
    ScreenImage image;
    for (auto& row : image.cells) {
      row.fill(Cell{'x', 0x1e});
    }
    image.borderRegister = 16 + 4;
    image.cursor = {{3, 7}, true, false};
    display.present(image.view());
    say(firstFrame);
    display.present(image.view());
    say(secondUpdate);
    checks.expect(readable(terminal.wakeFd(), 5000), "the resize did not wake the keyboard");
    terminal.takeWake();
    display.present(image.view());
    say(resized);
    image.cursor = {{4, 1}, false, false};
    display.present(image.view());
  });
  ASSERT_TRUE(child.waitForOutput(secondUpdate));
  VirtualTerminal screen(25, 80);
  screen.feed(child.output());
  const auto yellowOnBlue = [](const ScreenCell& cell) { return cell == ScreenCell{U'x', 14, 1}; };
  EXPECT_EQ(screen.cellsNotMatching({1, 1, 25, 80}, yellowOnBlue), "");
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursor(), (ScreenPosition{3, 7}));
  EXPECT_EQ(betweenTheMarks(child.output(), firstFrame, secondUpdate), "") << "a present without a change sent bytes";

  const std::size_t seen = child.output().size();
  child.resize(30, 100);
  screen.resize(30, 100);
  const auto outcome = child.finish();
  EXPECT_EQ(outcome.faults, "");
  const std::size_t atResize = outcome.output.find(resized);
  screen.feed(outcome.output.substr(seen, atResize - seen));
  EXPECT_EQ(screen.cellsNotMatching({1, 1, 25, 80}, yellowOnBlue), "");
  const auto red = [](const ScreenCell& cell) { return cell.background == 4; };
  EXPECT_EQ(screen.cellsNotMatching({1, 81, 30, 100}, red), "");
  EXPECT_EQ(screen.cellsNotMatching({26, 1, 30, 100}, red), "");
  // The end: the grid as it was, the cursor shown where the screen last had
  // it, and around the grid and in the shell's next words the terminal's own
  // colours.
  screen.feed(outcome.output.substr(atResize));
  EXPECT_EQ(screen.cellsNotMatching({1, 1, 25, 80}, yellowOnBlue), "");
  const auto ownColours = [](const ScreenCell& cell) { return cell.background == terminalDefaultColor; };
  EXPECT_EQ(screen.cellsNotMatching({1, 81, 30, 100}, ownColours), "");
  EXPECT_EQ(screen.cellsNotMatching({26, 1, 30, 100}, ownColours), "");
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursor(), (ScreenPosition{4, 1}));
  screen.feed("$");
  EXPECT_EQ(screen.cell(4, 1), (ScreenCell{U'$', terminalDefaultColor, terminalDefaultColor}));
}

TEST(TerminalDisplay, RepaintsEverythingWhenContinuedAfterAStopFromOutside) {
  TerminalChild child([](Checks& checks) {
    Terminal terminal;
    TerminalDisplay display(terminal);
    ScreenImage image;
    image.cells[0][0] = Cell{'A', 0x4f};
    display.present(image.view());
    say(firstFrame);
    checks.expect(readable(terminal.wakeFd(), 5000), "continuing did not wake the keyboard");
    display.present(image.view());
    say(secondUpdate);
  });
  ASSERT_TRUE(child.waitForOutput(firstFrame));
  VirtualTerminal screen(25, 80);
  screen.feed(child.output());
  kill(child.pid(), SIGSTOP);
  ASSERT_TRUE(child.waitUntilStopped());
  // The shell's words while the program is stopped.
  screen.feed("\x1b[m\x1b[2J\x1b[H[1]+  Stopped\r\n$ fg\r\n");
  kill(child.pid(), SIGCONT);
  const auto outcome = child.finish();
  EXPECT_EQ(outcome.faults, "");
  screen.feed(betweenTheMarks(outcome.output, firstFrame, secondUpdate));
  EXPECT_EQ(screen.cell(1, 1), (ScreenCell{U'A', 15, 4}));
  const auto whiteOnBlack = [](const ScreenCell& cell) { return cell == ScreenCell{U' ', 7, 0}; };
  EXPECT_EQ(screen.cellsNotMatching({1, 2, 25, 80}, whiteOnBlack), "");
}

constexpr std::string_view beforeTheKey = "\x1b]2;before the key\x07";
constexpr std::string_view afterTheBeep = "\x1b]2;after the beep\x07";
constexpr std::string_view atTheEnd = "\x1b]2;at the end\x07";

// A refused key: the line input hides the cursor, beeps, and shows the cursor
// again at the next wait for a key. Off a console the bell waits for that
// present, so the terminal gets one write and never sees the cursor hidden;
// keys refused in a burst before it ring once.
TEST(TerminalSpeaker, RingsTheBellOnceWithTheNextPresentOffAConsole) {
  TerminalChild child([](Checks&) {
    Terminal terminal;
    TerminalDisplay display(terminal);
    TerminalSpeaker speaker(terminal, display);
    ScreenImage image;
    image.cursor = {{21, 61}, true, false};
    display.present(image.view());
    say(beforeTheKey);
    const std::array beep{Tone{1000, 1}, Tone{500, 1}};
    speaker.play(beep);
    speaker.play(beep);
    say(afterTheBeep);
    display.present(image.view());
    say(atTheEnd);
    display.present(image.view());
  });
  ASSERT_TRUE(child.waitForOutput(atTheEnd));
  const auto outcome = child.finish();
  EXPECT_EQ(betweenTheMarks(outcome.output, beforeTheKey, afterTheBeep), "");
  EXPECT_EQ(betweenTheMarks(outcome.output, afterTheBeep, atTheEnd), "\a");
  const std::string afterwards = outcome.output.substr(outcome.output.find(atTheEnd) + atTheEnd.size());
  EXPECT_EQ(afterwards.find('\a'), std::string::npos) << "the bell rang again at a later present";
  EXPECT_EQ(outcome.faults, "");
}

} // namespace
} // namespace colorsetup
