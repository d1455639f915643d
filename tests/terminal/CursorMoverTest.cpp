#include "terminal/CursorMover.h"

#include "terminal/Terminal.h"
#include "terminal/escapeText.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace colorsetup {
namespace {

constexpr int columns = 80;

// Every cell between shows in the colours set: rewriting it gives an 'x'.
const std::string* rewritable(int /*row*/, int /*column*/) {
  static const std::string glyph = "x";
  return &glyph;
}
const std::string* notRewritable(int /*row*/, int /*column*/) {
  return nullptr;
}

TerminalCapabilities onlyTheAbsoluteMove() {
  TerminalCapabilities capabilities;
  // %i adds one to both parameters, so Place{3, 9} becomes row 4, column 10.
  capabilities.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
  return capabilities;
}

TerminalCapabilities withLineFeed(LineFeed lineFeed) {
  TerminalCapabilities capabilities = loadCapabilities("xterm-256color", ColorEnvironment{""});
  // Set by hand, so that these cases do not depend on the line feed loadCapabilities gives.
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

// Some cells show in the colours set and some do not, in glyphs of one to
// three bytes, so that reprints are possible over some runs and not others.
const std::string* mixedReprint(int row, int column) {
  static const std::array<std::string, 3> glyphs{"x", "\xc3\xa9", "\xe2\x96\x88"};
  return (row * 7 + column) % 5 == 0 ? nullptr : &glyphs.at(static_cast<std::size_t>(column) % glyphs.size());
}

// Where a move starts: not known, or on the rows and columns at the edges,
// next to them and in the middle, waiting for the wrap among them, which
// covers every kind of step from there to every place.
std::vector<std::optional<Place>> starts(TerminalSize size) {
  const int startRows[] = {0, 1, size.rows / 2, size.rows - 2, size.rows - 1};
  const int startColumns[] = {
      0, 1, 2, 6, 9, 10, size.columns / 2, size.columns - 3, size.columns - 2, size.columns - 1, size.columns};
  std::vector<std::optional<Place>> places{std::nullopt};
  for (const int row : startRows) {
    for (const int column : startColumns) {
      places.emplace_back(Place{row, column});
    }
  }
  return places;
}

std::string shown(const std::optional<Place>& place) {
  return place ? std::to_string(place->row) + "," + std::to_string(place->column) : "nowhere";
}

// What a move is said to weigh is what its bytes weigh, to every place, on
// descriptions that differ in the moves they offer: no home nor counted moves
// (pcansi), no column nor row address (xterm-color, which has vt100's moves),
// an absolute move that puts the row and column in as bytes that may be line
// feeds (d220-dg), no automatic margins (terminator), no carriage return
// (scoansi), a terminal that wraps at once (ansi), each way the line settings
// treat a line feed, a terminal wider than the grid, and one wider than the
// fillings that are kept.
TEST(CursorMover, WeighsAMoveAsItsBytes) {
  struct Case {
    const char* terminal;
    LineFeed lineFeed;
    TerminalSize size;
  };
  const Case cases[] = {
      {"xterm-256color", LineFeed::unknown, {25, 80}},
      {"xterm-256color", LineFeed::toNextRowStart, {30, 132}},
      {"tmux-256color", LineFeed::toNextRowStart, {25, 80}},
      {"linux", LineFeed::down, {25, 80}},
      {"screen", LineFeed::down, {30, 132}},
      {"kitty", LineFeed::unknown, {25, 80}},
      {"xterm-color", LineFeed::toNextRowStart, {25, 80}},
      {"ansi", LineFeed::down, {25, 80}},
      {"pcansi", LineFeed::toNextRowStart, {25, 80}},
      {"d220-dg", LineFeed::toNextRowStart, {25, 80}},
      {"terminator", LineFeed::down, {25, 80}},
      {"scoansi", LineFeed::unknown, {25, 80}},
      {"xterm-256color", LineFeed::down, {6, 300}},
  };
  for (const Case& c : cases) {
    TerminalCapabilities capabilities = loadCapabilities(c.terminal, ColorEnvironment{""});
    capabilities.lineFeed = c.lineFeed;
    const CursorMover mover(capabilities);
    int mismatches = 0;
    for (const std::optional<Place>& from : starts(c.size)) {
      for (int row = 0; row < c.size.rows; ++row) {
        for (int column = 0; column < c.size.columns; ++column) {
          const Place to{row, column};
          const std::string bytes = mover.move(from, to, c.size.columns, mixedReprint);
          const std::size_t weighed = mover.cost(from, to, c.size.columns, mixedReprint);
          // A few are enough to see what is wrong.
          if (weighed != bytesReceived(capabilities, bytes) && ++mismatches <= 3) {
            ADD_FAILURE() << c.terminal << " " << c.size.columns << "x" << c.size.rows << " from " << shown(from)
                          << " to " << shown(to) << ": weighed " << weighed << ", sent " << escapeText(bytes);
          }
        }
      }
    }
  }
}

// The same moves with each number put through a static variable, which a
// filling may carry over to the next, so that none is kept.
std::string throughStaticVariables(std::string capability) {
  for (const auto& [number, stored] : {std::pair{"%p1%d", "%p1%PA%gA%d"}, std::pair{"%p2%d", "%p2%PB%gB%d"}}) {
    if (const auto at = capability.find(number); at != std::string::npos) {
      capability.replace(at, std::string_view(number).size(), stored);
    }
  }
  return capability;
}

// Moves whose fillings are made afresh every time are the moves of the same
// description whose fillings are kept, and weigh what they send.
TEST(CursorMover, MovesAlikeWhereEveryFillingIsMadeAfresh) {
  TerminalCapabilities kept = withLineFeed(LineFeed::toNextRowStart);
  TerminalCapabilities afresh = kept;
  for (std::string* counted : {&afresh.cursorAddress, &afresh.rowAddress, &afresh.columnAddress, &afresh.cursorUpBy,
                               &afresh.cursorDownBy, &afresh.cursorLeftBy, &afresh.cursorRightBy}) {
    *counted = throughStaticVariables(*counted);
    ASSERT_TRUE(keepsStaticVariables(*counted)) << escapeText(*counted);
  }
  const CursorMover keeping(kept);
  const CursorMover filling(afresh);
  const TerminalSize size{25, 80};
  int mismatches = 0;
  for (const std::optional<Place>& from : starts(size)) {
    for (int row = 0; row < size.rows; ++row) {
      for (int column = 0; column < size.columns; ++column) {
        const Place to{row, column};
        const std::string bytes = filling.move(from, to, size.columns, mixedReprint);
        const std::string expected = keeping.move(from, to, size.columns, mixedReprint);
        const std::size_t weighed = filling.cost(from, to, size.columns, mixedReprint);
        if ((bytes != expected || weighed != bytesReceived(afresh, bytes)) && ++mismatches <= 3) {
          ADD_FAILURE() << "from " << shown(from) << " to " << shown(to) << ": sent " << escapeText(bytes)
                        << ", weighed " << weighed << ", not " << escapeText(expected);
        }
      }
    }
  }
}

} // namespace
} // namespace colorsetup
