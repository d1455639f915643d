#pragma once

#include "PtySession.h"

#include <string_view>

namespace colorsetup::testing {

// Waits for the run to end and checks that it ended as every run must: exit
// status 0, the cursor shown, the terminal line settings as they were.
void expectOrdinaryEnding(PtySession& session);

// Checks that the shell gets its terminal back as it left it: the same line
// settings, the cursor shown in the terminal's own shape, the cursor keys in
// their normal mode, and the terminal's own colours for what it writes next.
void expectTerminalGivenBack(PtySession& session);

// Checks that the report of a normal finish stands on rows 2 to 4, below the
// cleared screen's line end, with the cursor on row 5.
void expectFinishReport(const PtySession& session);

// Checks that "*Break*" stands in column 1 below the row of the question
// where the break was taken, and that the question's row still shows it.
void expectBreakBelow(const PtySession& session, std::string_view question);

// Checks the screen a failure while writing the script leaves: the waiting
// message scrolled up to row 21, the report on row 22, everything from there
// on in blinking green on black, and the cursor at row 24, column 1.
void expectFailureReport(const PtySession& session, std::string_view report);

} // namespace colorsetup::testing
