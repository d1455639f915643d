#include "terminal/CursorMover.h"

#include <utility>

namespace colorsetup {

namespace {

// Rewriting is tried over this many cells at most; a cursor move is rarely longer.
constexpr int longestReprint = 6;

std::optional<std::string> filled(const std::string& capability, int parameter) {
  return capability.empty() ? std::nullopt : std::optional(withParameters(capability, parameter));
}

std::optional<std::string> repeated(const std::string& capability, int times) {
  constexpr int mostRepeats = 4;
  if (capability.empty() || times > mostRepeats) {
    return std::nullopt;
  }
  std::string sequence;
  for (int k = 0; k < times; ++k) {
    sequence += capability;
  }
  return sequence;
}

} // namespace

std::string CursorMover::move(std::optional<Place> from, Place to, int columns, const Reprint& reprint) const {
  // Already there.
  if (from == to) {
    return {};
  }
  // The absolute move goes anywhere from anywhere, and it is all there is
  // while the cursor's place is not known.
  std::optional<std::string> best = withParameters(capabilities_.cursorAddress, to.row, to.column);
  // Home, where the terminal has a short form of it.
  if (to == Place{0, 0} && !capabilities_.cursorHome.empty()) {
    keepShorter(best, capabilities_.cursorHome);
  }
  // Past the last column a terminal that wraps at once stands on the next
  // row, and many that wait for the wrap do so whatever their description
  // says: only the absolute move holds for both.
  const bool leftItsRow = from && from->column >= columns && capabilities_.autoMargins && !capabilities_.eatsNewline;
  if (!from || leftItsRow) {
    return *best;
  }
  const auto byRowThenColumn = [&](int fromColumn) -> std::optional<std::string> {
    const auto vertical = alongColumn(from->row, to.row);
    const auto horizontal = alongRow(to.row, fromColumn, to.column, reprint);
    return vertical && horizontal ? std::optional(*vertical + *horizontal) : std::nullopt;
  };
  // Up or down and then along the row, from the column where it stands; a
  // cursor waiting for the wrap has no column to count from.
  if (from->column < columns) {
    keepShorter(best, byRowThenColumn(from->column));
  }
  // The same from the start of the row, after a carriage return.
  if (!capabilities_.carriageReturn.empty()) {
    if (auto fromStart = byRowThenColumn(0)) {
      keepShorter(best, capabilities_.carriageReturn + *fromStart);
    }
  }
  keepShorter(best, byLineFeed(*from, to, columns, reprint));
  return *best;
}

// One row down with a line feed, then along the row: from its start where
// the line settings add a carriage return, from the column otherwise. A bare
// line feed never leaves a cursor waiting for the wrap: terminals differ on
// where that goes.
std::optional<std::string> CursorMover::byLineFeed(Place from, Place to, int columns, const Reprint& reprint) const {
  if (to.row != from.row + 1) {
    return std::nullopt;
  }
  std::optional<std::string> horizontal;
  if (capabilities_.lineFeed == LineFeed::toNextRowStart) {
    horizontal = alongRow(to.row, 0, to.column, reprint);
  } else if (capabilities_.lineFeed == LineFeed::down && from.column < columns) {
    horizontal = alongRow(to.row, from.column, to.column, reprint);
  }
  return horizontal ? std::optional("\n" + *horizontal) : std::nullopt;
}

void CursorMover::keepShorter(std::optional<std::string>& best, std::optional<std::string> candidate) const {
  if (candidate && (!best || bytesReceived(capabilities_, *candidate) < bytesReceived(capabilities_, *best))) {
    best = std::move(candidate);
  }
}

// The row address, a few single steps up, or the counted moves; the line
// feed is weighed on its own, as what it does depends on the line settings.
std::optional<std::string> CursorMover::alongColumn(int from, int to) const {
  if (from == to) {
    return std::string{};
  }
  std::optional<std::string> best = filled(capabilities_.rowAddress, to);
  if (to < from) {
    keepShorter(best, repeated(capabilities_.cursorUp, from - to));
    keepShorter(best, filled(capabilities_.cursorUpBy, from - to));
  } else {
    keepShorter(best, filled(capabilities_.cursorDownBy, to - from));
  }
  return best;
}

// The column address, a few single steps, the counted moves, or to the right
// the glyphs already there written again.
std::optional<std::string> CursorMover::alongRow(int row, int from, int to, const Reprint& reprint) const {
  if (from == to) {
    return std::string{};
  }
  std::optional<std::string> best = filled(capabilities_.columnAddress, to);
  if (to < from) {
    keepShorter(best, repeated(capabilities_.cursorLeft, from - to));
    keepShorter(best, filled(capabilities_.cursorLeftBy, from - to));
  } else {
    keepShorter(best, repeated(capabilities_.cursorRight, to - from));
    keepShorter(best, filled(capabilities_.cursorRightBy, to - from));
    if (to - from <= longestReprint) {
      keepShorter(best, reprint(row, from, to));
    }
  }
  return best;
}

} // namespace colorsetup
