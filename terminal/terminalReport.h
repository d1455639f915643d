#pragma once

#include "terminal/ColorMode.h"
#include "terminal/TerminalCapabilities.h"
#include "terminal/terminalQueries.h"

#include <string>
#include <string_view>

namespace colorsetup {

// What --check-terminal tells: the terminal's description, whether it was
// asked and what it answered, the colour form chosen and why.
struct TerminalFindings {
  std::string terminalName; // as TERM gives it, made safe to show
  const TerminalCapabilities& capabilities;
  std::string_view notAsked; // why the terminal was not asked; empty where it was
  const TerminalAnswers& answers;
  ColorChoice choice;
  // A description of the same terminal with more colours, where one exists.
  std::string withMoreColors;
};

// The findings as lines for standard output, with the PC's 16 colours as
// swatches in the chosen form, each beside the RGB the terminal shows for it.
std::string terminalReport(const TerminalFindings& findings);

} // namespace colorsetup
