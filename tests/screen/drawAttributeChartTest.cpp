/*
 * Checks the colour chart that drawAttributeChart paints into rows 12 to 19, columns 16 to 79. The
 * fixture first fills the screen with a known pattern and keeps a copy of the cells; the tests
 * then draw the chart and compare text, attributes, cursor, border register and the cells around
 * it. What the chart leaves behind, namely the cursor position and current colour, is checked as
 * well, because later printing starts from there.
 */
#include "screen/drawAttributeChart.h"

#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/changedCells.h"

#include <gtest/gtest.h>
#include <string>

namespace colorsetup {
namespace {

using testing::changedCells;
using testing::MemoryDisplay;
using testing::RecordingSpeaker;

// Rows 12 to 19 from column 16 to column 79 as the chart reads them.
const char* const chartRows[] = {
    "   0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15",
    "  16  17  18  19  20  21  22  23  24  25  26  27  28  29  30  31",
    "  32  33  34  35  36  37  38  39  40  41  42  43  44  45  46  47",
    "  48  49  50  51  52  53  54  55  56  57  58  59  60  61  62  63",
    "  64  65  66  67  68  69  70  71  72  73  74  75  76  77  78  79",
    "  80  81  82  83  84  85  86  87  88  89  90  91  92  93  94  95",
    "  96  97  98  99 100 101 102 103 104 105 106 107 108 109 110 111",
    " 112 113 114 115 116 117 118 119 120 121 122 123 124 125 126 127",
};

bool inChart(int row, int column) {
  return row >= 12 && row <= 19 && column >= 16 && column <= 79;
}

class DrawAttributeChartTest : public ::testing::Test {
protected:
  // A screen of '#' in yellow on blue, with the high-background flag set as
  // the start-up preview leaves it, so that any stray write shows.
  void SetUp() override {
    // Background 9 reaches the cells as 1 and sets the flag, so the border register stands at 3 +
    // 16 = 19 before the chart is drawn.
    screen.setColor(14, 9);
    screen.setBorder(3);
    // A full row wraps the cursor to the next one. Filling row 24 this way would scroll the
    // screen, so the pattern ends at row 23, still below the chart.
    for (int row = 1; row <= 23; ++row) {
      screen.locate(row, 1);
      screen.printText(std::string(80, '#'));
    }
    before = model().grid();
  }

  MemoryDisplay display;
  RecordingSpeaker speaker;
  TextScreen screen{display, speaker};
  // The screen as it stands, presented or not.
  [[nodiscard]] testing::ScreenPicture model() const { return testing::ScreenPicture(screen.view()); }
  CellGrid before{};
};

TEST_F(DrawAttributeChartTest, EachNumberStandsInItsOwnAttribute) {
  drawAttributeChart(screen);
  for (int background = 0; background < 8; ++background) {
    const int row = 12 + background;
    EXPECT_EQ(model().text(row, 16, 64), chartRows[background]) << "row " << row;
    for (int column = 16; column <= 79; ++column) {
      // Each number takes four columns, and the integer division gives all four the same value. In
      // row 14, column 30, it is 16 * 2 + 14 / 4 = 35.
      const int number = 16 * background + (column - 16) / 4;
      ASSERT_EQ(model().cell(row, column).attribute, number) << "row " << row << ", column " << column;
    }
  }
}

TEST_F(DrawAttributeChartTest, WritesNothingOutsideItsArea) {
  drawAttributeChart(screen);
  for (const ScreenPosition p : changedCells(before, model().grid())) {
    EXPECT_TRUE(inChart(p.row, p.column)) << "row " << p.row << ", column " << p.column;
  }
  // These cells touch the chart on its right and lower edges, where a row one column too long or
  // one row too many would show first.
  EXPECT_EQ(model().text(12, 80, 1), "#");
  EXPECT_EQ(model().text(20, 16, 1), "#");
}

TEST_F(DrawAttributeChartTest, LeavesTheCursorBelowAndTheLastCellsColourCurrent) {
  drawAttributeChart(screen);
  EXPECT_EQ(model().cursor().position, (ScreenPosition{20, 16}));
  EXPECT_FALSE(model().cursor().visible);
  // The chart's backgrounds are all below 8: the flag is gone, the border stays.
  EXPECT_EQ(model().borderRegister(), 3);
  screen.printText("x");
  EXPECT_EQ(model().cell(20, 16).attribute, 127);
}

TEST_F(DrawAttributeChartTest, DrawingTwiceLeavesTheScreenAsOnce) {
  drawAttributeChart(screen);
  const CellGrid once = model().grid();
  // The second drawing starts with another cursor position and colour than the first, so the chart
  // must not depend on either.
  drawAttributeChart(screen);
  EXPECT_TRUE(changedCells(once, model().grid()).empty());
  EXPECT_EQ(model().cursor().position, (ScreenPosition{20, 16}));
}

} // namespace
} // namespace colorsetup
