#pragma once

#include "terminal/CursorMover.h"
#include "terminal/TerminalCapabilities.h"

#include <optional>
#include <string>

namespace colorsetup {

// Rows of the terminal, from 0, top to bottom inclusive, moving up by `by`.
struct RowsUp {
  int top = 0;
  int bottom = 0;
  int by = 1;
};

// Whether the terminal can move some of its rows up and leave the rest.
bool movesRowsUp(const TerminalCapabilities& capabilities);

// The bytes that move rows, and where the cursor stands after them: nothing
// where that is not known.
struct RowsMoved {
  std::string bytes;
  std::optional<Place> cursor;
};

// The shorter way to move them, on a terminal of `terminalRows` rows: lines
// deleted at the top and as many inserted below the bottom, so that the rows
// below stay where they are, or a scroll within a scroll region given back to
// the whole screen at once. Either way whole lines move, and the rows that
// come in are erased. `mover` takes the cursor to the lines.
RowsMoved movingRowsUp(const TerminalCapabilities& capabilities, const CursorMover& mover, RowsUp rows,
                       int terminalRows);

} // namespace colorsetup
