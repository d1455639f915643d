/*
 * Fills the required and the actual size into one sentence and wraps it word by word to the
 * terminal.
 */
#include "terminal/sizeNotice.h"

#include <algorithm>
#include <sstream>

namespace colorsetup {

namespace {

std::string noticeText(TerminalSize size) {
  return "colorsetup needs a terminal of at least " + std::to_string(screenColumns) + " columns and " +
         std::to_string(fewestRows) + " rows (this one has " + std::to_string(size.columns) + "x" +
         std::to_string(size.rows) + "). Enlarge it, or press Ctrl+C to leave.";
}

} // namespace

std::vector<std::string> sizeNotice(TerminalSize size) {
  // At least 1, because a width of 0 would keep the splitting loop from advancing.
  const auto width = static_cast<std::size_t>(std::max(size.columns, 1));
  std::vector<std::string> lines;
  std::istringstream words(noticeText(size));
  for (std::string word; words >> word;) {
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) {
      lines.back() += " " + word;
      continue;
    }
    // A word longer than the whole width goes on over as many lines as it takes.
    for (std::size_t start = 0; start < word.size(); start += width) {
      // At width 8 "colorsetup" gives "colorset" and "up"; "needs" then joins as "up needs",
      // exactly 8.
      lines.push_back(word.substr(start, width));
    }
  }
  // The min lets resize only cut, never add empty lines.
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(size.rows, 1))));
  return lines;
}

} // namespace colorsetup
