#pragma once

#include <string_view>

namespace colorsetup::testing {

// The dialogue's texts as the operator reads them, written out once for the
// tests, apart from the program's own copies.
inline constexpr std::string_view debuggerPrompt =
    "DEBUG.COM must be on the default drive.   Strike any key when ready.";
inline constexpr std::string_view driverPrompt =
    "IBM0COLO.DRV must be on the default drive.   Strike any key when ready.";
inline constexpr std::string_view continueOrQuit = "Do you wish to continue or quit? (C/Q) ";
// The question as the screen shows it, with the "? " the line input adds.
inline constexpr std::string_view continueOrQuitShown = "Do you wish to continue or quit? (C/Q) ? ";
inline constexpr std::string_view firstQuestion = "Choose the Protected Data Cell Color";
inline constexpr std::string_view secondQuestion = "Choose the Protected Data and Cursor Color";
inline constexpr std::string_view confirmationPrompt = "Are you satisfied with the colors?  ";
inline constexpr std::string_view waitingMessage = "Please wait -- Rewriting TD.DRV";
// The report below the screen after a normal finish: its first line's start
// (the folder follows) and its last line.
inline constexpr std::string_view reportStart = "newcolor.in written in ";
inline constexpr std::string_view reportNextStep =
    "Next: DEBUG < NEWCOLOR.IN where the debugger is, or colorsetup --apply there";

} // namespace colorsetup::testing
