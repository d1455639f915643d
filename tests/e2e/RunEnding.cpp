/*
 * Checks how a session ends: its exit code, the terminal's settings and modes, and the last
 * screen. Only expectOrdinaryEnding waits for the process; the others read the terminal as it
 * stands, so the output must be complete before they are called.
 */
#include "RunEnding.h"

#include "support/dialogueTexts.h"
#include "support/rowText.h"

#include <gtest/gtest.h>
#include <string>

namespace colorsetup::testing {

namespace {

// The expected cell borrows the cell's own glyph, so any character passes and just the colours and
// blink count.
bool blinkingGreenOnBlack(const ScreenCell& cell) {
  return looksLike(cell, ScreenCell{cell.glyph, 2, 0, true});
}

} // namespace

void expectOrdinaryEnding(PtySession& session) {
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  EXPECT_TRUE(session.terminal().cursorVisible());
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
}

void expectTerminalGivenBack(PtySession& session) {
  VirtualTerminal& terminal = session.terminal();
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorShape(), CursorShape::block);
  EXPECT_TRUE(terminal.cursorBlinks());
  // Normal cursor-key mode sends ESC [ D; application mode, if left on, would send ESC O D.
  EXPECT_EQ(terminal.pressKey(VTERM_KEY_LEFT), "\x1b[D");
  // Read before the "$" is fed, which moves the cursor. The "$" shows which colours are still in
  // force and stays on the screen, so check the screen's text before calling this.
  const ScreenPosition cursor = terminal.cursor();
  terminal.feed("$");
  EXPECT_EQ(terminal.cell(cursor.row, cursor.column), (ScreenCell{U'$', terminalDefaultColor, terminalDefaultColor}));
}

void expectFinishReport(const PtySession& session) {
  const VirtualTerminal& terminal = session.terminal();
  EXPECT_EQ(terminal.rowText(2).substr(0, reportStart.size()), reportStart) << session.describe();
  EXPECT_EQ(terminal.rowText(3).substr(0, 15), "Colours: cells ") << session.describe();
  EXPECT_EQ(terminal.rowText(4), fullRow(reportNextStep)) << session.describe();
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{5, 1}));
}

void expectBreakBelow(const PtySession& session, std::string_view question) {
  EXPECT_NE(session.terminal().rowText(21).find(question), std::string::npos) << session.describe();
  EXPECT_EQ(session.terminal().rowText(22).substr(0, 8), "*Break* ") << session.describe();
}

void expectFailureReport(const PtySession& session, std::string_view report) {
  const VirtualTerminal& terminal = session.terminal();
  EXPECT_EQ(terminal.rowText(21).substr(24, waitingMessage.size()), waitingMessage) << session.describe();
  EXPECT_EQ(terminal.rowText(22), fullRow(report)) << session.describe();
  // Columns count from 1 and both ends are included: a message of 10 characters would fill 25 to
  // 34, which is index 24 onwards in the row's text.
  EXPECT_EQ(terminal.cellsNotMatching({21, 25, 21, 24 + static_cast<int>(waitingMessage.size())}, blinkingGreenOnBlack),
            "");
  EXPECT_EQ(terminal.cellsNotMatching({22, 1, 24, screenColumns}, blinkingGreenOnBlack), "");
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{24, 1}));
}

} // namespace colorsetup::testing
