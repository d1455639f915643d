#pragma once

#include "input/LineInput.h"
#include "screen/TextScreen.h"

#include <string>

namespace colorsetup {

struct ColorNumber {
  std::string answer; // empty when the operator gave none: the value in force stays
  int value = 0;      // 0 up to the bound; meaningful only with an answer
};

// Asks for a colour number at row 21, column 60, to the right of the caller's
// question, until the answer is empty or a number from 0 up to the bound: 15
// for the border, 127 for a cell attribute. Refusals are explained on row 23.
// Writes in the caller's colour.
ColorNumber enterColorNumber(TextScreen& screen, LineInput& input, bool borderQuestion);

} // namespace colorsetup
