#pragma once

#include "screen/TextScreen.h"

namespace colorsetup {

// The mock-up of the spreadsheet's screen on rows 1 to 10 and columns 1 to 12
// of rows 11 to 25. Each cell painter writes its own set of cells, disjoint
// from the others', in the pair it is given, and leaves that pair current.

// The control panel's background texts, the rest of the rows and the blanks
// around the sample cells.
void paintProtectedCells(TextScreen& screen, int foreground, int background);
// "MENU ", "Worksheet", the column ruler, the row labels and the protected
// cell under the cursor.
void paintProtectedCursor(TextScreen& screen, int foreground, int background);
void paintUnprotectedCell(TextScreen& screen, int foreground, int background);
void paintUnprotectedCursor(TextScreen& screen, int foreground, int background);

} // namespace colorsetup
