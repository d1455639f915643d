#include "terminal/sizeNotice.h"

#include <algorithm>
#include <string_view>

namespace colorsetup {

namespace {

std::string noticeText(TerminalSize size) {
  return "colorsetup needs a terminal of at least " + std::to_string(screenColumns) + " columns and " +
         std::to_string(fewestRows) + " rows (this one has " + std::to_string(size.columns) + "x" +
         std::to_string(size.rows) + "). Enlarge it, or press Ctrl+C to leave.";
}

// The blank-separated words of the text. Not through a string stream: that
// brought the C++ library's streams and locales into the program, two
// fifths of its code, whose pages a start partly maps.
std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t start = text.find_first_not_of(' '); start != std::string_view::npos;) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(' ', end);
  }
  return words;
}

} // namespace

std::vector<std::string> sizeNotice(TerminalSize size) {
  const auto width = static_cast<std::size_t>(std::max(size.columns, 1));
  std::vector<std::string> lines;
  const std::string text = noticeText(size);
  for (const std::string_view word : wordsOf(text)) {
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) {
      lines.back() += ' ';
      lines.back() += word;
      continue;
    }
    // A word longer than the whole width goes on over as many lines as it takes.
    for (std::size_t start = 0; start < word.size(); start += width) {
      lines.emplace_back(word.substr(start, width));
    }
  }
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(size.rows, 1))));
  return lines;
}

} // namespace colorsetup
