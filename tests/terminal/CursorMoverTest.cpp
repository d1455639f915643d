#include "terminal/CursorMover.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace colorsetup {
namespace {

constexpr int columns = 80;

// Every cell between shows in the colours set: rewriting it gives an 'x'.
std::optional<std::string> rewritable(int /*row*/, int from, int to) {
  return std::string(static_cast<std::size_t>(to - from), 'x');
}
std::optional<std::string> notRewritable(int /*row*/, int /*from*/, int /*to*/) {
  return std::nullopt;
}

TerminalCapabilities onlyTheAbsoluteMove() {
  TerminalCapabilities capabilities;
  capabilities.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
  return capabilities;
}

TerminalCapabilities withLineFeed(LineFeed lineFeed) {
  TerminalCapabilities capabilities = loadCapabilities("xterm-256color", ColorEnvironment{""});
  capabilities.lineFeed = lineFeed;
  return capabilities;
}

TEST(CursorMover, TakesTheShortestMoveTheTerminalOffers) {
  const TerminalCapabilities xtermEntry = loadCapabilities("xterm-256color", ColorEnvironment{""});
  const TerminalCapabilities newLineEntry = withLineFeed(LineFeed::toNextRowStart);
  const TerminalCapabilities lineFeedDownEntry = withLineFeed(LineFeed::down);
  const TerminalCapabilities bareEntry = onlyTheAbsoluteMove();
  const TerminalCapabilities ansiEntry = loadCapabilities("ansi", ColorEnvironment{""});
  const CursorMover xterm(xtermEntry);
  const CursorMover newLine(newLineEntry);
  const CursorMover lineFeedDown(lineFeedDownEntry);
  const CursorMover bare(bareEntry);
  const CursorMover wrapsAtOnce(ansiEntry);
  struct Case {
    const char* what;
    const CursorMover& mover;
    std::optional<Place> from;
    Place to;
    bool cellsRewritable;
    std::string expected;
  };
  const Case cases[] = {
      {"a place not known", xterm, std::nullopt, {4, 9}, false, "\x1b[5;10H"},
      {"home, from a place not known", xterm, std::nullopt, {0, 0}, false, "\x1b[H"},
      {"already there", xterm, Place{4, 9}, {4, 9}, false, ""},
      {"the start of the row", xterm, Place{3, 10}, {3, 0}, false, "\r"},
      {"one left", xterm, Place{3, 10}, {3, 9}, false, "\b"},
      {"three left", xterm, Place{3, 10}, {3, 7}, false, "\b\b\b"},
      {"far left: the column, as short as counting and first", xterm, Place{3, 60}, {3, 10}, false, "\x1b[11G"},
      {"two right over cells that show in the colours set", xterm, Place{2, 3}, {2, 5}, true, "xx"},
      {"two right over cells in other colours", xterm, Place{2, 3}, {2, 5}, false, "\x1b[6G"},
      {"one right over a cell in other colours", xterm, Place{2, 3}, {2, 4}, false, "\x1b[C"},
      {"one up", xterm, Place{5, 10}, {4, 10}, false, "\x1b[A"},
      {"three down: the row, as short as counting and first", xterm, Place{5, 10}, {8, 10}, false, "\x1b[9d"},
      {"the start of the next row", xterm, Place{5, 10}, {6, 0}, false, "\r\x1b[7d"},
      {"from a cursor waiting for the wrap, which has no column to count from",
       xterm,
       Place{3, columns},
       {3, 78},
       false,
       "\r\x1b[79G"},
      {"the same on a terminal that wraps at once, which may stand on the next row or not: the absolute move",
       wrapsAtOnce,
       Place{3, columns},
       {3, 78},
       false,
       "\x1b[4;79H"},
      {"one left where there is only the absolute move", bare, Place{3, 10}, {3, 9}, false, "\x1b[4;10H"},
      {"the start of the next row, a line feed sent as CR LF", newLine, Place{5, 10}, {6, 0}, false, "\n"},
      {"two into the next row, from its start", newLine, Place{5, 10}, {6, 2}, true, "\nxx"},
      {"the same from a cursor waiting for the wrap", newLine, Place{3, columns}, {4, 2}, true, "\nxx"},
      {"the next row's far column: the address costs what CR LF and the column do",
       newLine,
       Place{5, 10},
       {6, 60},
       false,
       "\x1b[7;61H"},
      {"two rows down, which no line feed makes shorter", newLine, Place{5, 10}, {7, 0}, false, "\r\x1b[8d"},
      {"one down in the same column, a line feed sent as it is", lineFeedDown, Place{5, 10}, {6, 10}, false, "\n"},
      {"two left in the next row that way", lineFeedDown, Place{5, 2}, {6, 0}, false, "\n\b\b"},
      {"not from a cursor waiting for the wrap", lineFeedDown, Place{3, columns}, {4, 0}, false, "\r\x1b[5d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mover.move(c.from, c.to, columns, c.cellsRewritable ? rewritable : notRewritable), c.expected)
        << c.what;
  }
}

} // namespace
} // namespace colorsetup
