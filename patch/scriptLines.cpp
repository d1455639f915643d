/*
 * Yields views into the caller's text, which must outlive them. "A\r\n\r\nB" gives "A", an empty
 * line and "B"; a final LF adds no further line.
 */
#include "patch/scriptLines.h"

namespace colorsetup {

std::vector<std::string_view> scriptLines(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
  }
  return lines;
}

} // namespace colorsetup
