#include "terminal/CursorMover.h"

#include <algorithm>
#include <limits>

namespace colorsetup {

namespace {

// Rewriting is tried over this many cells at most; a cursor move is rarely longer.
constexpr int longestReprint = 6;

// A few single steps are often shorter than a counted move; many never are.
constexpr int mostRepeats = 4;

// The candidates of a move have an order, and of two as short the first is
// taken. They are weighed last first, each taking the place of a later one
// that is no shorter, so that the capabilities filled in, which come first,
// are weighed when what they have to beat is known: one whose fewest bytes
// cannot beat it is never filled in.
template <typename Candidate>
void keepEarlier(std::optional<Candidate>& best, const std::optional<Candidate>& candidate) {
  if (candidate && (!best || candidate->cost() <= best->cost())) {
    best = candidate;
  }
}

} // namespace

CursorMover::CursorMover(const TerminalCapabilities& capabilities)
    : capabilities_(capabilities), cursorAddress_(capabilities.cursorAddress), rowAddress_(capabilities.rowAddress),
      columnAddress_(capabilities.columnAddress), upBy_(capabilities.cursorUpBy), downBy_(capabilities.cursorDownBy),
      leftBy_(capabilities.cursorLeftBy), rightBy_(capabilities.cursorRightBy), cursorHome_(capabilities.cursorHome),
      carriageReturn_(capabilities.carriageReturn), lineFeed_("\n"), cursorUp_(capabilities.cursorUp),
      cursorLeft_(capabilities.cursorLeft), cursorRight_(capabilities.cursorRight) {
  for (const Counted* counted : {&rightBy_, &columnAddress_}) {
    if (!counted->fillings.capability().empty()) {
      fewestCountedRight_ = std::min(fewestCountedRight_, counted->fewestBytes);
    }
  }
}

std::string CursorMover::move(std::optional<Place> from, Place to, int columns, const Reprint& reprint) const {
  const Route route = shortest(from, to, columns, reprint);
  std::string bytes;
  for (const Step& step : {route.start, route.vertical, route.horizontal}) {
    spell(bytes, step, to.row, reprint);
  }
  return bytes;
}

// In their order: the absolute move, home, up or down and along the row as
// the cursor stands or after a carriage return, and a line feed and along the
// row.
CursorMover::Route CursorMover::shortest(std::optional<Place> from, Place to, int columns,
                                         const Reprint& reprint) const {
  // Already there.
  if (from == to) {
    return {};
  }
  std::optional<Route> best;
  // Past the last column a terminal that wraps at once stands on the next
  // row, and many that wait for the wrap do so whatever their description
  // says: only the absolute move holds for both, and it is all there is
  // while the cursor's place is not known.
  const bool leftItsRow = from && from->column >= columns && capabilities_.autoMargins && !capabilities_.eatsNewline;
  if (from && !leftItsRow) {
    best = relative(*from, to, columns, reprint);
  }
  // Home, where the terminal has a short form of it.
  if (to == Place{0, 0}) {
    if (const auto home = repeated(cursorHome_, 1)) {
      keepEarlier(best, std::optional(Route{*home, {}, {}}));
    }
  }
  // The absolute move goes anywhere from anywhere.
  if (!best || cursorAddress_.fewestBytes <= best->cost()) {
    keepEarlier(best, std::optional(Route{formatted(cursorAddress_, to.row, to.column), {}, {}}));
  }
  return *best;
}

// The moves from a known place, the shortest of them.
std::optional<CursorMover::Route> CursorMover::relative(Place from, Place to, int columns,
                                                        const Reprint& reprint) const {
  // Along the row from the column where the cursor stands, and from the
  // row's start, each weighed once for all the moves that end with it; a
  // cursor waiting for the wrap has no column to count from.
  const std::optional<Step> fromColumn =
      from.column < columns ? alongRow(to.row, from.column, to.column, reprint) : std::nullopt;
  const bool lineFeedToStart = to.row == from.row + 1 && capabilities_.lineFeed == LineFeed::toNextRowStart;
  const auto carriageReturn = repeated(carriageReturn_, 1);
  // From the row's start only where something may take it.
  const bool startMayPay = lineFeedToStart || carriageReturnMayPay(carriageReturn, fromColumn, to);
  const std::optional<Step> fromStart = from.column == 0 ? fromColumn
                                        : startMayPay    ? alongRow(to.row, 0, to.column, reprint)
                                                         : std::nullopt;
  std::optional<Route> best;
  // One row down with a line feed, then along the row: from its start where
  // the line settings add a carriage return, from the column otherwise. A
  // bare line feed never leaves a cursor waiting for the wrap: terminals
  // differ on where that goes.
  if (to.row == from.row + 1) {
    const std::optional<Step>& horizontal = lineFeedToStart ? fromStart : fromColumn;
    if (horizontal && (lineFeedToStart || capabilities_.lineFeed == LineFeed::down)) {
      best = Route{*repeated(lineFeed_, 1), {}, *horizontal};
    }
  }
  // Up or down and then along the row, after a carriage return or as it stands.
  if (const auto vertical = alongColumn(from.row, to.row)) {
    if (carriageReturn && fromStart) {
      keepEarlier(best, std::optional(Route{*carriageReturn, *vertical, *fromStart}));
    }
    if (fromColumn) {
      keepEarlier(best, std::optional(Route{{}, *vertical, *fromColumn}));
    }
  }
  return best;
}

// Whether the carriage return and the move from the row's start may be
// shorter than the move along the row as the cursor stands, which comes first
// on a tie. Past the cells that may be written again, and the single steps,
// the move from the start is a counted one, which sends its fewest bytes at
// least.
bool CursorMover::carriageReturnMayPay(const std::optional<Step>& carriageReturn, const std::optional<Step>& fromColumn,
                                       Place to) const {
  static_assert(mostRepeats <= longestReprint);
  if (!carriageReturn) {
    return false;
  }
  return !fromColumn || to.column <= longestReprint ||
         carriageReturn->cost() + fewestCountedRight_ < fromColumn->cost();
}

// In their order: the row address, a few single steps up, or the counted
// moves; the line feed is weighed on its own, as what it does depends on the
// line settings.
std::optional<CursorMover::Step> CursorMover::alongColumn(int from, int to) const {
  if (from == to) {
    return Step{};
  }
  std::optional<Step> best;
  if (to < from) {
    best = filled(upBy_, from - to, best);
    keepEarlier(best, repeated(cursorUp_, from - to));
  } else {
    best = filled(downBy_, to - from, best);
  }
  keepEarlier(best, filled(rowAddress_, to, best));
  return best;
}

// In their order: the column address, a few single steps, the counted moves,
// or to the right the glyphs already there written again.
std::optional<CursorMover::Step> CursorMover::alongRow(int row, int from, int to, const Reprint& reprint) const {
  if (from == to) {
    return Step{};
  }
  std::optional<Step> best;
  if (to < from) {
    best = filled(leftBy_, from - to, best);
    keepEarlier(best, repeated(cursorLeft_, from - to));
  } else {
    if (to - from <= longestReprint) {
      best = reprinted(row, from, to, reprint);
    }
    keepEarlier(best, filled(rightBy_, to - from, best));
    keepEarlier(best, repeated(cursorRight_, to - from));
  }
  keepEarlier(best, filled(columnAddress_, to, best));
  return best;
}

std::optional<CursorMover::Step> CursorMover::repeated(const Single& single, int times) const {
  if (single.text.empty() || times > mostRepeats) {
    return std::nullopt;
  }
  return Step{&single.text, times, 0,
              static_cast<std::uint32_t>(static_cast<std::size_t>(times) * single.weight(capabilities_.lineFeed)),
              Step::Kind::repeated};
}

CursorMover::Counted::Counted(const std::string& capability)
    : fillings(capability), fewestBytes(fewestBytesFilled(capability)) {}

// A capability the description lacks is no move, nor one that cannot beat
// `best`.
std::optional<CursorMover::Step> CursorMover::filled(const Counted& counted, int parameter,
                                                     const std::optional<Step>& best) const {
  if (counted.fillings.capability().empty() || (best && counted.fewestBytes > best->cost())) {
    return std::nullopt;
  }
  return formatted(counted, parameter, 0);
}

CursorMover::Step CursorMover::formatted(const Counted& counted, int first, int second) const {
  if (const CapabilityFillings::Filling* kept = counted.fillings.kept(first, second)) {
    return {&kept->text, 1, 0, static_cast<std::uint32_t>(kept->weight(capabilities_.lineFeed)), Step::Kind::repeated};
  }
  const std::string& capability = counted.fillings.capability();
  return {&capability, first, second,
          static_cast<std::uint32_t>(bytesReceived(capabilities_, withParameters(capability, first, second))),
          Step::Kind::filled};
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
  return Step{nullptr, from, to, static_cast<std::uint32_t>(cost), Step::Kind::reprint};
}

void CursorMover::spell(std::string& bytes, const Step& step, int row, const Reprint& reprint) {
  switch (step.kind) {
  case Step::Kind::nothing:
    break;
  case Step::Kind::repeated:
    for (int k = 0; k < step.first; ++k) {
      bytes += *step.text;
    }
    break;
  case Step::Kind::filled:
    bytes += withParameters(*step.text, step.first, step.second);
    break;
  case Step::Kind::reprint:
    for (int column = step.first; column < step.second; ++column) {
      bytes += *reprint(row, column);
    }
    break;
  }
}

} // namespace colorsetup
