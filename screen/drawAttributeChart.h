#pragma once

#include "screen/TextScreen.h"

namespace colorsetup {

// The 128 attribute numbers as 8 rows of 16 on rows 12 to 19, columns 16 to
// 79, each number drawn in the attribute it names. Leaves the cursor at row
// 20, column 16 and the colour at 15 on 7.
void drawAttributeChart(TextScreen& screen);

} // namespace colorsetup
