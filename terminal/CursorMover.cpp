#include "terminal/CursorMover.h"

namespace colorsetup {

namespace {

// Rewriting is tried over this many cells at most; a cursor move is rarely longer.
constexpr int longestReprint = 6;

// A few single steps are often shorter than a counted move; many never are.
constexpr int mostRepeats = 4;

// The later candidate wins only where it is shorter, so that the order in
// which they are weighed settles a tie.
template <typename Candidate>
void keepShorter(std::optional<Candidate>& best, const std::optional<Candidate>& candidate) {
  if (candidate && (!best || candidate->cost < best->cost)) {
    best = candidate;
  }
}

} // namespace

std::string CursorMover::move(std::optional<Place> from, Place to, int columns, const Reprint& reprint) const {
  const Route route = shortest(from, to, columns, reprint);
  std::string bytes;
  for (const Step& step : {route.start, route.vertical, route.horizontal}) {
    spell(bytes, step, to.row, reprint);
  }
  return bytes;
}

std::size_t CursorMover::cost(std::optional<Place> from, Place to, int columns, const Reprint& reprint) const {
  return shortest(from, to, columns, reprint).cost();
}

CursorMover::Route CursorMover::shortest(std::optional<Place> from, Place to, int columns,
                                         const Reprint& reprint) const {
  // Already there.
  if (from == to) {
    return {};
  }
  // The absolute move goes anywhere from anywhere, and it is all there is
  // while the cursor's place is not known.
  Route best{formatted(capabilities_.cursorAddress, to.row, to.column), {}, {}};
  const auto keep = [&best](const std::optional<Route>& candidate) {
    if (candidate && candidate->cost() < best.cost()) {
      best = *candidate;
    }
  };
  // Home, where the terminal has a short form of it.
  if (to == Place{0, 0}) {
    if (const auto home = repeated(capabilities_.cursorHome, 1)) {
      keep(Route{*home, {}, {}});
    }
  }
  // Past the last column a terminal that wraps at once stands on the next
  // row, and many that wait for the wrap do so whatever their description
  // says: only the absolute move holds for both.
  const bool leftItsRow = from && from->column >= columns && capabilities_.autoMargins && !capabilities_.eatsNewline;
  if (!from || leftItsRow) {
    return best;
  }
  // Along the row from the column where the cursor stands, and from the
  // row's start, each weighed once for all the moves that end with it; a
  // cursor waiting for the wrap has no column to count from.
  const std::optional<Step> fromColumn =
      from->column < columns ? alongRow(to.row, from->column, to.column, reprint) : std::nullopt;
  const std::optional<Step> fromStart = from->column == 0 ? fromColumn : alongRow(to.row, 0, to.column, reprint);
  // Up or down and then along the row, as it stands or after a carriage return.
  if (const auto vertical = alongColumn(from->row, to.row)) {
    if (fromColumn) {
      keep(Route{{}, *vertical, *fromColumn});
    }
    const auto carriageReturn = repeated(capabilities_.carriageReturn, 1);
    if (carriageReturn && fromStart) {
      keep(Route{*carriageReturn, *vertical, *fromStart});
    }
  }
  // One row down with a line feed, then along the row: from its start where
  // the line settings add a carriage return, from the column otherwise. A
  // bare line feed never leaves a cursor waiting for the wrap: terminals
  // differ on where that goes.
  if (to.row == from->row + 1) {
    const bool toRowStart = capabilities_.lineFeed == LineFeed::toNextRowStart;
    const std::optional<Step>& horizontal = toRowStart ? fromStart : fromColumn;
    if (horizontal && (toRowStart || capabilities_.lineFeed == LineFeed::down)) {
      keep(Route{*repeated("\n", 1), {}, *horizontal});
    }
  }
  return best;
}

// The row address, a few single steps up, or the counted moves; the line
// feed is weighed on its own, as what it does depends on the line settings.
std::optional<CursorMover::Step> CursorMover::alongColumn(int from, int to) const {
  if (from == to) {
    return Step{};
  }
  std::optional<Step> best = filled(capabilities_.rowAddress, to);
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
std::optional<CursorMover::Step> CursorMover::alongRow(int row, int from, int to, const Reprint& reprint) const {
  if (from == to) {
    return Step{};
  }
  std::optional<Step> best = filled(capabilities_.columnAddress, to);
  if (to < from) {
    keepShorter(best, repeated(capabilities_.cursorLeft, from - to));
    keepShorter(best, filled(capabilities_.cursorLeftBy, from - to));
  } else {
    keepShorter(best, repeated(capabilities_.cursorRight, to - from));
    keepShorter(best, filled(capabilities_.cursorRightBy, to - from));
    if (to - from <= longestReprint) {
      keepShorter(best, reprinted(row, from, to, reprint));
    }
  }
  return best;
}

std::optional<CursorMover::Step> CursorMover::repeated(std::string_view text, int times) const {
  if (text.empty() || times > mostRepeats) {
    return std::nullopt;
  }
  return Step{Step::Kind::repeated,
              text,
              nullptr,
              times,
              0,
              static_cast<std::size_t>(times) * bytesReceived(capabilities_, text)};
}

// A capability the description lacks is no move.
std::optional<CursorMover::Step> CursorMover::filled(const std::string& capability, int first, int second) const {
  return capability.empty() ? std::nullopt : std::optional(formatted(capability, first, second));
}

CursorMover::Step CursorMover::formatted(const std::string& capability, int first, int second) const {
  return {Step::Kind::filled,
          {},
          &capability,
          first,
          second,
          bytesReceived(capabilities_, withParameters(capability, first, second))};
}

std::optional<CursorMover::Step> CursorMover::reprinted(int row, int from, int to, const Reprint& reprint) const {
  std::size_t cost = 0;
  for (int column = from; column < to; ++column) {
    const std::string* glyph = reprint(row, column);
    if (glyph == nullptr) {
      return std::nullopt;
    }
    cost += bytesReceived(capabilities_, *glyph);
  }
  return Step{Step::Kind::reprint, {}, nullptr, from, to, cost};
}

void CursorMover::spell(std::string& bytes, const Step& step, int row, const Reprint& reprint) {
  switch (step.kind) {
  case Step::Kind::nothing:
    break;
  case Step::Kind::repeated:
    for (int k = 0; k < step.first; ++k) {
      bytes += step.text;
    }
    break;
  case Step::Kind::filled:
    bytes += withParameters(*step.capability, step.first, step.second);
    break;
  case Step::Kind::reprint:
    for (int column = step.first; column < step.second; ++column) {
      bytes += *reprint(row, column);
    }
    break;
  }
}

} // namespace colorsetup
