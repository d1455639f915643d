#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace colorsetup {

// A text from outside the program (a terminal type, a folder or file name),
// made safe to put into a message: control characters (C0, DEL and C1) and
// bytes that are not UTF-8 are shown as \xHH, a backslash as \\, so that the
// message cannot drive the terminal that shows it and still tells the bytes.
std::string escapeText(std::string_view text);

// The same, in at most `columns` columns: a text too wide gives up its middle
// to "...", keeping both ends, which tell the most of a path.
std::string escapeTextWithin(std::string_view text, std::size_t columns);

} // namespace colorsetup
