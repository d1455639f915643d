#include "screen/worksheetPreview.h"

#include "screen/drawAttributeChart.h"
#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/changedCells.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace colorsetup {
namespace {

using testing::changedCells;
using testing::MemoryDisplay;
using testing::RecordingSpeaker;

enum class Painter { protectedCells, protectedCursor, unprotectedCell, unprotectedCursor };
constexpr Painter allPainters[] = {Painter::protectedCells, Painter::protectedCursor, Painter::unprotectedCell,
                                   Painter::unprotectedCursor};

const char* nameOf(Painter painter) {
  // Without a default case, a compiler that warns about unhandled enumerators can point here when
  // a painter is added; the return after the switch serves values outside the enumeration.
  switch (painter) {
  case Painter::protectedCells:
    return "paintProtectedCells";
  case Painter::protectedCursor:
    return "paintProtectedCursor";
  case Painter::unprotectedCell:
    return "paintUnprotectedCell";
  case Painter::unprotectedCursor:
    return "paintUnprotectedCursor";
  }
  return "?";
}

void paint(TextScreen& screen, Painter painter, int foreground, int background) {
  switch (painter) {
  case Painter::protectedCells:
    paintProtectedCells(screen, foreground, background);
    break;
  case Painter::protectedCursor:
    paintProtectedCursor(screen, foreground, background);
    break;
  case Painter::unprotectedCell:
    paintUnprotectedCell(screen, foreground, background);
    break;
  case Painter::unprotectedCursor:
    paintUnprotectedCursor(screen, foreground, background);
    break;
  }
}

// One segment of cells of the mock-up: where it starts, what it reads, who paints it.
struct Segment {
  int row;
  int column;
  std::string text;
  Painter painter;
};

// The count must not be negative: the cast would turn it into a huge size.
std::string blanks(int count) {
  std::string text;
  text.resize(static_cast<std::size_t>(count), ' ');
  return text;
}

// The whole mock-up, written out from the layout of the spreadsheet screen.
std::vector<Segment> mockUp() {
  constexpr auto P = Painter::protectedCells;
  constexpr auto PC = Painter::protectedCursor;
  constexpr auto U = Painter::unprotectedCell;
  constexpr auto UC = Painter::unprotectedCursor;
  // The ruler is 76 characters wide, with A in column 18 and E in column 65. The four blanks that
  // finish row 4 belong to the protected cells, not to the ruler's painter.
  const std::string ruler =
      blanks(17) + "A" + blanks(18) + "B" + blanks(8) + "C" + blanks(8) + "D" + blanks(9) + "E" + blanks(11);
  const char* labels[] = {"1   ", "2   ", "3   ", "4   ", "5   ", "6   ", "7   ", "8   ", "9   ", "10  ",
                          "11  ", "12  ", "13  ", "14  ", "15  ", "16  ", "17  ", "18  ", "19  ", "20  "};
  std::vector<Segment> segments = {
      {1, 1, "A5:", P},
      {1, 4, blanks(72), P},
      {1, 76, "MENU ", PC},
      {2, 1, "Worksheet", PC},
      {2, 10, "  Range  Copy  Move  File  Print  Graph  Data  Quit", P},
      {2, 61, blanks(20), P},
      {3, 1, "Global, Insert, Delete, Column-Width, Erase, Titles, Windows, Status", P},
      {3, 69, blanks(12), P},
      {4, 1, ruler, PC},
      {4, 77, blanks(4), P},
      {5, 5, "Protected Data Cell", P},
      {5, 24, blanks(57), P},
      {6, 5, "Protected Data and Cursor   ", PC},
      {6, 33, blanks(48), P},
      {7, 5, "Unprotected Data Cell", U},
      {7, 26, blanks(55), P},
      {8, 5, "Unprotected Data and Cursor", UC},
      {8, 32, " ", PC},
      {8, 33, blanks(48), P},
      {9, 5, blanks(76), P},
      {10, 5, blanks(76), P},
      {25, 1, blanks(12), P},
  };
  for (int row = 5; row <= 24; ++row) {
    // Screen row 5 carries label "1" and row 24 carries "20". Labels are padded to four
    // characters, so cells from column 5 on belong to other segments.
    segments.push_back({row, 1, labels[row - 5], PC});
  }
  for (int row = 11; row <= 24; ++row) {
    segments.push_back({row, 5, blanks(8), P});
  }
  return segments;
}

// A segment lies within one row: columns are counted on from its start and do not wrap at column
// 80.
std::vector<ScreenPosition> cellsOf(const Segment& segment) {
  std::vector<ScreenPosition> cells;
  for (std::size_t i = 0; i < segment.text.size(); ++i) {
    cells.push_back({segment.row, segment.column + static_cast<int>(i)});
  }
  return cells;
}

std::vector<ScreenPosition> cellsOf(Painter painter) {
  // The tests compare whole vectors with the result of changedCells, so order counts. The set
  // sorts by row and then by column, whatever the order of the segments in the table.
  std::set<std::pair<int, int>> sorted;
  for (const Segment& segment : mockUp()) {
    if (segment.painter == painter) {
      for (const ScreenPosition p : cellsOf(segment)) {
        sorted.insert({p.row, p.column});
      }
    }
  }
  std::vector<ScreenPosition> cells;
  cells.reserve(sorted.size());
  for (const auto& [row, column] : sorted) {
    cells.push_back({row, column});
  }
  return cells;
}

struct Pair {
  int foreground;
  int background;
  int attribute;
};

// The attribute is written out rather than computed, so a wrong formula in the screen cannot
// confirm itself. For example, 8 on 2 is 2 * 16 + 8 = 40 and 0 on 3 is 3 * 16 = 48.
Pair defaultPairOf(Painter painter) {
  switch (painter) {
  case Painter::protectedCells:
    return {7, 0, 7};
  case Painter::protectedCursor:
    return {0, 3, 48};
  case Painter::unprotectedCell:
    return {2, 0, 2};
  case Painter::unprotectedCursor:
    return {8, 2, 40};
  }
  return {};
}

class WorksheetPreviewTest : public ::testing::Test {
protected:
  // Blank in yellow on blue, an attribute no painter is given here, so that
  // every cell a painter writes shows.
  void SetUp() override {
    screen.setColor(14, 1);
    screen.clearScreen();
  }

  // The painters own separate cells, so their order does not affect the picture; it does decide
  // the colour left current, which is that of the last painter.
  void paintAll(Pair (*pairOf)(Painter)) {
    for (const Painter painter : allPainters) {
      const Pair pair = pairOf(painter);
      paint(screen, painter, pair.foreground, pair.background);
    }
  }

  MemoryDisplay display;
  RecordingSpeaker speaker;
  TextScreen screen{display, speaker};
  // The screen as it stands, presented or not.
  [[nodiscard]] testing::ScreenPicture model() const { return testing::ScreenPicture(screen.view()); }
};

// Yellow on blue as set by SetUp: 1 * 16 + 14 = 30.
constexpr std::uint8_t untouchedAttribute = 0x1E;

TEST(WorksheetMockUp, SegmentsCoverThePreviewAreaOnceEach) {
  std::set<std::pair<int, int>> covered;
  for (const Segment& segment : mockUp()) {
    for (const ScreenPosition p : cellsOf(segment)) {
      // The insert reports false for a cell already taken, which catches overlaps. Gaps and cells
      // beyond the area show only in the comparison at the end.
      EXPECT_TRUE(covered.insert({p.row, p.column}).second) << "row " << p.row << ", column " << p.column;
    }
  }
  std::set<std::pair<int, int>> area;
  for (int row = 1; row <= screenRows; ++row) {
    // Rows 1 to 10 are used across their full width and the rows below only up to column 12, which
    // leaves the space to the right for the chart and the questions.
    for (int column = 1; column <= (row <= 10 ? screenColumns : 12); ++column) {
      area.insert({row, column});
    }
  }
  EXPECT_EQ(covered, area);
}

TEST_F(WorksheetPreviewTest, DefaultColoursPaintTheMockUpCellByCell) {
  paintAll(defaultPairOf);
  std::set<std::pair<int, int>> covered;
  for (const Segment& segment : mockUp()) {
    SCOPED_TRACE(::testing::Message() << "row " << segment.row << ", column " << segment.column);
    EXPECT_EQ(model().text(segment.row, segment.column, static_cast<int>(segment.text.size())), segment.text);
    for (const ScreenPosition p : cellsOf(segment)) {
      EXPECT_EQ(model().cell(p.row, p.column).attribute, defaultPairOf(segment.painter).attribute)
          << "column " << p.column;
      covered.insert({p.row, p.column});
    }
  }
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      // A cell outside the segments must keep both its blank and its SetUp attribute, so a painter
      // that writes blanks too far is caught as well.
      if (!covered.contains({row, column})) {
        ASSERT_EQ(model().cell(row, column), (Cell{' ', untouchedAttribute})) << row << ", " << column;
      }
    }
  }
}

// Each painter alone on a blank screen: it writes exactly the cells of its
// own segments, leaves its pair current and the cursor where its last write ended.
TEST_F(WorksheetPreviewTest, EachPainterWritesExactlyItsOwnCells) {
  struct Case {
    Painter painter{};
    ScreenPosition cursorAfter;
  };
  // Painters ending in row 7 or 8 leave the cursor in column 1 of the next row. The protected
  // cells end with 12 blanks in row 25 and the cursor stays right behind them in column 13; a line
  // end there would scroll the whole preview.
  for (const Case& c : {Case{Painter::protectedCells, {25, 13}}, Case{Painter::protectedCursor, {9, 1}},
                        Case{Painter::unprotectedCell, {8, 1}}, Case{Painter::unprotectedCursor, {9, 1}}}) {
    SCOPED_TRACE(nameOf(c.painter));
    // The previous painter left its own pair current, so the colour must be set again before
    // clearing, or the cells would start out as 0xFF and the next painter's blanks would not show
    // as changes.
    screen.setColor(14, 1);
    screen.clearScreen();
    const CellGrid before = model().grid();
    paint(screen, c.painter, 31, 15); // blinking white on white, the pair's background past 7
    EXPECT_EQ(changedCells(before, model().grid()), cellsOf(c.painter));
    for (const ScreenPosition p : cellsOf(c.painter)) {
      ASSERT_EQ(model().cell(p.row, p.column).attribute, 0xFF) << p.row << ", " << p.column;
    }
    EXPECT_EQ(model().cursor().position, c.cursorAfter);
    EXPECT_FALSE(model().cursor().visible);
    // Row 22, column 40 lies outside the preview area, so the letter shows the current colour and
    // not a painted cell.
    screen.locate(22, 40);
    screen.printText("x");
    EXPECT_EQ(model().cell(22, 40).attribute, 0xFF) << "the painter's pair stays current";
  }
}

// On a full screen with the chart and a question beside the preview, a new
// colour for one field changes that field's cells and nothing else.
TEST_F(WorksheetPreviewTest, RepaintingOneFieldLeavesEveryOtherCell) {
  for (const Painter painter : allPainters) {
    SCOPED_TRACE(nameOf(painter));
    // This also undoes the 127 that the previous pass left in its field.
    paintAll(defaultPairOf);
    drawAttributeChart(screen);
    screen.setColor(7, 0);
    screen.locate(21, 16);
    screen.printLine("Choose the Protected Data Cell Color     ");
    const CellGrid before = model().grid();
    // The pair 15 on 7 gives 7 * 16 + 15 = 127, which differs from the four default attributes.
    // Each cell of the field therefore changes, even where its character stays the same.
    paint(screen, painter, 15, 7);
    EXPECT_EQ(changedCells(before, model().grid()), cellsOf(painter));
    for (const ScreenPosition p : cellsOf(painter)) {
      ASSERT_EQ(model().cell(p.row, p.column).attribute, 127) << p.row << ", " << p.column;
    }
  }
}

TEST_F(WorksheetPreviewTest, PaintingAgainWithTheSamePairsChangesNothing) {
  paintAll(defaultPairOf);
  const CellGrid once = model().grid();
  paintAll(defaultPairOf);
  EXPECT_TRUE(changedCells(once, model().grid()).empty());
  // Painting must not sound the speaker.
  EXPECT_TRUE(speaker.signals.empty());
}

TEST_F(WorksheetPreviewTest, BorderChangesNoCellAndCarriesTheHighBackgroundFlag) {
  struct Case {
    int foreground, background, border, borderRegister;
  };
  for (const Case& c : {Case{7, 0, 0, 0}, Case{7, 0, 15, 15}, Case{8, 10, 0, 16}, Case{8, 10, 9, 25}, Case{15, 7, 4, 4},
                        Case{0, 15, 15, 31}}) {
    SCOPED_TRACE(::testing::Message() << c.foreground << " on " << c.background << ", border " << c.border);
    paintUnprotectedCursor(screen, c.foreground, c.background);
    const CellGrid before = model().grid();
    screen.setBorder(c.border);
    EXPECT_TRUE(changedCells(before, model().grid()).empty());
    EXPECT_EQ(model().borderRegister(), c.borderRegister);
  }
}

// Background 10 reaches the cells as 2: the start-up pair 8 on 10 looks like
// grey on green.
TEST_F(WorksheetPreviewTest, BackgroundAboveSevenPaintsItsLowerThreeBits) {
  // The cells keep 10 - 8 = 2, so the attribute is 2 * 16 + 8 = 40, the same as for the pair 8 on
  // 2 in defaultPairOf.
  paintUnprotectedCursor(screen, 8, 10);
  for (const ScreenPosition p : cellsOf(Painter::unprotectedCursor)) {
    ASSERT_EQ(model().cell(p.row, p.column).attribute, 40) << p.column;
  }
}

} // namespace
} // namespace colorsetup
