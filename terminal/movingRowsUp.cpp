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

std::string scrollingRegion(const TerminalCapabilities& capabilities, RowsUp rows, int terminalRows) {
  std::string out = withParameters(capabilities.scrollRegion, rows.top, rows.bottom);
  out += withParameters(capabilities.cursorAddress, rows.bottom, 0);
  if (rows.by > 1 && !capabilities.scrollForwardBy.empty()) {
    out += withParameters(capabilities.scrollForwardBy, rows.by);
  } else {
    for (int line = 0; line < rows.by; ++line) {
      out += capabilities.scrollForward;
    }
  }
  return out + withParameters(capabilities.scrollRegion, 0, terminalRows - 1);
}

// Deleting pulls up every row below, to the last of the terminal; the lines
// inserted below the bottom push those back down, and push out the blank
// lines the deletion brought in at the foot.
std::string deletingAndInserting(const TerminalCapabilities& capabilities, RowsUp rows, int terminalRows) {
  std::string out = withParameters(capabilities.cursorAddress, rows.top, 0);
  out += lineSequence(capabilities.deleteLine, capabilities.deleteLines, rows.by);
  if (rows.bottom < terminalRows - 1) {
    out += withParameters(capabilities.cursorAddress, rows.bottom - rows.by + 1, 0);
    out += lineSequence(capabilities.insertLine, capabilities.insertLines, rows.by);
  }
  return out;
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
std::string movingRowsUp(const TerminalCapabilities& capabilities, RowsUp rows, int terminalRows) {
  std::string shortest;
  if (deletesAndInserts(capabilities)) {
    shortest = deletingAndInserting(capabilities, rows, terminalRows);
  }
  if (scrollsRegion(capabilities)) {
    std::string region = scrollingRegion(capabilities, rows, terminalRows);
    if (shortest.empty() || bytesReceived(capabilities, region) < bytesReceived(capabilities, shortest)) {
      shortest = std::move(region);
    }
  }
  return shortest;
}

} // namespace colorsetup
