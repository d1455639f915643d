#pragma once

#include <string>
#include <string_view>

namespace colorsetup {

// The debugger takes blanks and tabs alike between the parts of a line.
inline constexpr std::string_view blanks = " \t";
std::string_view withoutBlanksAround(std::string_view text);
// Letter case means nothing to the debugger; upper case is what it shows.
std::string upperCase(std::string_view text);
// A line as a message quotes it: a file that is no script may hold a line of
// any length.
std::string quotedLine(std::string_view line);

} // namespace colorsetup
