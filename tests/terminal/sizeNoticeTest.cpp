#include "terminal/sizeNotice.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

using Lines = std::vector<std::string>;

TEST(SizeNotice, WrapsAtTheBlanksToTheWidth) {
  EXPECT_EQ(sizeNotice({20, 60}), (Lines{
                                      "colorsetup needs a terminal of at least 80 columns and 24",
                                      "rows (this one has 60x20). Enlarge it, or press Ctrl+C to",
                                      "leave.",
                                  }));
  EXPECT_EQ(sizeNotice({24, 79}), (Lines{
                                      "colorsetup needs a terminal of at least 80 columns and 24 rows (this one has",
                                      "79x24). Enlarge it, or press Ctrl+C to leave.",
                                  }));
  EXPECT_EQ(sizeNotice({23, 200}).size(), 1U);
  // A word wider than the terminal is the only thing cut.
  EXPECT_EQ(sizeNotice({2, 8}), (Lines{"colorset", "up needs"}));
}

std::string firstWord(const std::string& line) {
  return line.substr(0, line.find(' '));
}

// However narrow or low the terminal: no line longer than it is wide, no
// more lines than rows, and each line as full as the next word lets it be.
TEST(SizeNotice, FitsAnyTerminal) {
  for (const TerminalSize size :
       {TerminalSize{1, 1}, TerminalSize{3, 5}, TerminalSize{20, 12}, TerminalSize{30, 30}, TerminalSize{40, 12}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    const Lines lines = sizeNotice(size);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), static_cast<std::size_t>(size.rows));
    const auto width = static_cast<std::size_t>(size.columns);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::string& line = lines[k];
      EXPECT_LE(line.size(), width) << line;
      EXPECT_TRUE(!line.empty() && line.front() != ' ' && line.back() != ' ') << "[" << line << "]";
      if (k + 1 < lines.size() && line.size() < width) {
        EXPECT_GT(line.size() + 1 + firstWord(lines[k + 1]).size(), width) << line << " / " << lines[k + 1];
      }
    }
  }
  EXPECT_EQ(sizeNotice({40, 12}).back(), "leave.");
}

} // namespace
} // namespace colorsetup
