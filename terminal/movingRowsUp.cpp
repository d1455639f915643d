#include "terminal/movingRowsUp.h"

#include <utility>

namespace colorsetup {

namespace {

bool scrollsRegion(const TerminalCapabilities& capabilities) {
  return !capabilities.scrollRegion.empty() && !capabilities.scrollForward.empty();
}

// `lines` of the one-line form, or the counted form where there is one and
// more than one line goes; empty where the terminal has neither.
std::string lineSequence(const std::string& one, const std::string& counted, int lines) {
  if (!counted.empty() && (lines > 1 || one.empty())) {
    return withParameters(counted, lines);
  }
  std::string sequence;
  for (int line = 0; line < lines && !one.empty(); ++line) {
    sequence += one;
  }
  return sequence;
}

// Setting the region leaves the cursor where the description does not say.
RowsMoved scrollingRegion(const TerminalCapabilities& capabilities, RowsUp rows, int terminalRows) {
  std::string out = withParameters(capabilities.scrollRegion, rows.top, rows.bottom);
  out += withParameters(capabilities.cursorAddress, rows.bottom, 0);
  if (rows.by > 1 && !capabilities.scrollForwardBy.empty()) {
    out += withParameters(capabilities.scrollForwardBy, rows.by);
  } else {
    for (int line = 0; line < rows.by; ++line) {
      out += capabilities.scrollForward;
    }
  }
  return {out + withParameters(capabilities.scrollRegion, 0, terminalRows - 1), std::nullopt};
}

// Deleting pulls up every row below, to the last of the terminal; the lines
// inserted below the bottom push those back down, and push out the blank
// lines the deletion brought in at the foot. Both keep the cursor's row, and
// at the start of a row its column, as some terminals move it to the margin.
RowsMoved deletingAndInserting(const TerminalCapabilities& capabilities, const CursorMover& mover, RowsUp rows,
                               int terminalRows) {
  const auto noReprint = [](int /*row*/, int /*column*/) -> const std::string* { return nullptr; };
  constexpr int anyWidth = 1; // both places start a row, which every width has
  Place cursor{rows.top, 0};
  std::string out = mover.move(std::nullopt, cursor, anyWidth, noReprint);
  out += lineSequence(capabilities.deleteLine, capabilities.deleteLines, rows.by);
  if (rows.bottom < terminalRows - 1) {
    const Place incoming{rows.bottom - rows.by + 1, 0};
    out += mover.move(cursor, incoming, anyWidth, noReprint);
    out += lineSequence(capabilities.insertLine, capabilities.insertLines, rows.by);
    cursor = incoming;
  }
  return {out, cursor};
}

bool deletesAndInserts(const TerminalCapabilities& capabilities) {
  return (!capabilities.deleteLine.empty() || !capabilities.deleteLines.empty()) &&
         (!capabilities.insertLine.empty() || !capabilities.insertLines.empty());
}

} // namespace

bool movesRowsUp(const TerminalCapabilities& capabilities) {
  return scrollsRegion(capabilities) || deletesAndInserts(capabilities);
}

// Deleting and inserting is the shorter where the terminal has both: the
// region costs two sequences of two numbers each.
RowsMoved movingRowsUp(const TerminalCapabilities& capabilities, const CursorMover& mover, RowsUp rows,
                       int terminalRows) {
  std::optional<RowsMoved> shortest;
  if (deletesAndInserts(capabilities)) {
    shortest = deletingAndInserting(capabilities, mover, rows, terminalRows);
  }
  if (scrollsRegion(capabilities)) {
    RowsMoved region = scrollingRegion(capabilities, rows, terminalRows);
    if (!shortest || bytesReceived(capabilities, region.bytes) < bytesReceived(capabilities, shortest->bytes)) {
      shortest = std::move(region);
    }
  }
  return shortest.value_or(RowsMoved{});
}

} // namespace colorsetup
