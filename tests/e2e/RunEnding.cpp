#include "RunEnding.h"

#include "support/dialogueTexts.h"

#include <gtest/gtest.h>
#include <string>

namespace colorsetup::testing {

namespace {

bool blinkingGreenOnBlack(const ScreenCell& cell) {
  return cell.foreground == 2 && cell.background == 0 && cell.blink;
}

} // namespace

void expectOrdinaryEnding(PtySession& session) {
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  EXPECT_TRUE(session.terminal().cursorVisible());
  EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart());
}

void expectFailureReport(const PtySession& session, std::string_view report) {
  const VirtualTerminal& terminal = session.terminal();
  EXPECT_EQ(terminal.rowText(21).substr(24, waitingMessage.size()), waitingMessage) << session.describe();
  std::string reportRow(report);
  reportRow.resize(screenColumns, ' ');
  EXPECT_EQ(terminal.rowText(22), reportRow) << session.describe();
  EXPECT_EQ(terminal.cellsNotMatching({21, 25, 21, 24 + static_cast<int>(waitingMessage.size())}, blinkingGreenOnBlack),
            "");
  EXPECT_EQ(terminal.cellsNotMatching({22, 1, 24, screenColumns}, blinkingGreenOnBlack), "");
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{24, 1}));
}

} // namespace colorsetup::testing
