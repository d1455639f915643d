#include "screen/worksheetPreview.h"

#include <string>

namespace colorsetup {

namespace {

// The ruler of row 4 from column 1: blanks, with the column letters A to E
// standing where the spreadsheet shows them.
std::string columnRuler() {
  std::string ruler(76, ' ');
  for (const auto& [letter, column] : {std::pair{'A', 18}, {'B', 37}, {'C', 46}, {'D', 55}, {'E', 65}}) {
    ruler.at(static_cast<std::size_t>(column - 1)) = letter;
  }
  return ruler;
}

// The row number left-aligned in the four cells of the row-label column.
std::string rowLabel(int number) {
  std::string label = std::to_string(number);
  label.resize(4, ' ');
  return label;
}

} // namespace

// Each run of blanks ends in column 80, where the wrap only moves the cursor
// to the next row, or in column 12 on rows 11 to 25, so nothing scrolls.
void paintProtectedCells(TextScreen& screen, int foreground, int background) {
  screen.setColor(foreground, background);
  screen.locate(1, 1);
  screen.printText("A5:");
  screen.printSpaces(72);
  screen.locate(2, 10);
  screen.printText("  Range  Copy  Move  File  Print  Graph  Data  Quit");
  screen.printSpaces(20);
  screen.locate(3, 1);
  screen.printText("Global, Insert, Delete, Column-Width, Erase, Titles, Windows, Status");
  screen.printSpaces(12);
  screen.locate(4, 77);
  screen.printSpaces(4);
  screen.locate(5, 5);
  screen.printText("Protected Data Cell");
  screen.printSpaces(57);
  screen.locate(6, 33);
  screen.printSpaces(48);
  screen.locate(7, 26);
  screen.printSpaces(55);
  screen.locate(8, 33);
  screen.printSpaces(48);
  screen.locate(9, 5);
  screen.printSpaces(76);
  screen.locate(10, 5);
  screen.printSpaces(76);
  for (int row = 11; row <= 24; ++row) {
    screen.locate(row, 5);
    screen.printSpaces(8);
  }
  screen.locate(25, 1);
  screen.printSpaces(12);
}

void paintProtectedCursor(TextScreen& screen, int foreground, int background) {
  screen.setColor(foreground, background);
  screen.locate(1, 76);
  screen.printLine("MENU ");
  screen.locate(2, 1);
  screen.printLine("Worksheet");
  screen.locate(4, 1);
  screen.printLine(columnRuler());
  // Worksheet rows 1 to 20 stand on screen rows 5 to 24.
  for (int number = 1; number <= 20; ++number) {
    screen.locate(number + 4, 1);
    screen.printText(rowLabel(number));
  }
  screen.locate(6, 5);
  screen.printLine("Protected Data and Cursor   ");
  screen.locate(8, 32);
  screen.printLine(" ");
}

void paintUnprotectedCell(TextScreen& screen, int foreground, int background) {
  screen.setColor(foreground, background);
  screen.locate(7, 5);
  screen.printLine("Unprotected Data Cell");
}

void paintUnprotectedCursor(TextScreen& screen, int foreground, int background) {
  screen.setColor(foreground, background);
  screen.locate(8, 5);
  screen.printLine("Unprotected Data and Cursor");
}

} // namespace colorsetup
