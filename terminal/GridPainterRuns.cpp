// The grid painter's runs of one cell along a row: erased where the terminal
// erases in the colour set, or written once and repeated by the terminal.
#include "terminal/GridPainter.h"

#include <algorithm>

namespace colorsetup {

// A run of blanks alike to the eye, from one that erasing gives, erased to
// the end of the row or for a number of cells, where that is shorter than
// writing them. An erasure leaves the cursor where it stands and blanks
// written out take it past them, so each is weighed with the move to the
// next cell to draw. Returns the number of cells erased, or 0 where writing
// them is as short. Erasing to the end of a row reaches into the border
// beyond the grid, so it is taken only where that shows the same blanks
// already.
int GridPainter::eraseBlanks(std::string& out, Place place) {
  const TerminalCell blank = wantedAt(place);
  int end = place.column;
  int lastChange = place.column;
  for (; end < screenColumns && looksAlike(blank, wantedAt({place.row, end}), {place.row, end}); ++end) {
    lastChange = looksAlike(shownInGrid({place.row, end}), blank, {place.row, end}) ? lastChange : end;
  }
  const int span = lastChange - place.column + 1;
  const Place next = nextToDraw({place.row, lastChange + 1});
  // Writing the blanks takes the cursor past them, to where the move to the
  // next cell starts.
  const std::size_t blanks = static_cast<std::size_t>(span) + moveCost({place.row, lastChange + 1}, next);
  const bool toRowEnd = end == screenColumns && (size_.columns == screenColumns || border_[0].shows == blank.pen);
  // Erasing to the end of the screen costs as much as to the end of the row
  // on most terminals: where the rows below are to show the same blanks, it
  // erases them too.
  const bool toScreenEnd = toRowEnd && !capabilities_.clearToEnd.empty() &&
                           capabilities_.clearToEnd.size() <= capabilities_.clearToLineEnd.size() &&
                           erasingBelowPays(place.row, blank);
  // The erasures that may do, the one preferred on a tie first.
  std::array<Erasure, 2> erasures{};
  if (toRowEnd) {
    erasures[0] = {toScreenEnd ? capabilities_.clearToEnd : capabilities_.clearToLineEnd, screenColumns - place.column};
  }
  // Filled in only where it may be shorter: most runs of blanks are a cell
  // or two between words, which no count of cells to erase beats.
  std::string counted;
  if (!capabilities_.eraseCharacters.empty() && fewestErasureBytes_ < blanks) {
    counted = eraseCharacters_.text(span);
    erasures[1] = {counted, span};
  }
  const Erasure* const chosen = shortestErasure(erasures, place, next, blanks);
  if (chosen == nullptr) {
    return 0;
  }
  const std::string_view erase = chosen->sequence;
  const int erased = chosen->cells;
  moveTo(out, place);
  setPen(out, blank.pen);
  out += erase;
  for (int column = place.column; column < place.column + erased; ++column) {
    shownInGrid({place.row, column}) = blank;
  }
  if (toScreenEnd && erase == capabilities_.clearToEnd) {
    const auto rowStart = [this](int row) { return shown_.begin() + static_cast<std::ptrdiff_t>(cellIndex({row, 0})); };
    std::fill(rowStart(place.row + 1), rowStart(gridRowsShown()), blank);
  }
  return erased;
}

// The erasure from `from` whose bytes and move to `next`, the next cell to
// draw, are fewer than `blanks`, what writing the blanks and moving from
// there weigh, if any. The move after an erasure is weighed only where the
// erasure alone is shorter.
const GridPainter::Erasure* GridPainter::shortestErasure(const std::array<Erasure, 2>& erasures, Place from, Place next,
                                                         std::size_t blanks) const {
  std::size_t shortest = blanks;
  const auto couldBeShorter = [&](const Erasure& erasure) {
    return !erasure.sequence.empty() && bytesReceived(capabilities_, erasure.sequence) < shortest;
  };
  if (std::none_of(erasures.begin(), erasures.end(), couldBeShorter)) {
    return nullptr;
  }
  const std::size_t moveAfterErasing = moveCost(from, next);
  const Erasure* chosen = nullptr;
  for (const Erasure& erasure : erasures) {
    if (erasure.sequence.empty()) {
      continue;
    }
    if (const std::size_t weight = bytesReceived(capabilities_, erasure.sequence) + moveAfterErasing;
        weight < shortest) {
      shortest = weight;
      chosen = &erasure;
    }
  }
  return chosen;
}

// Whether every cell of the grid below `row` is to show `blank`, the border
// beside and below them shows it already, and some of them do not yet.
bool GridPainter::erasingBelowPays(int row, const TerminalCell& blank) const {
  const bool besideShows = size_.columns == screenColumns || border_[0].shows == blank.pen;
  const bool belowShows = size_.rows == gridRowsShown() || border_[1].shows == blank.pen;
  // Rows that show as wanted already show no cell that differs: where all
  // do, there is nothing below to look at.
  bool someRowDiffers = false;
  for (int below = row + 1; below < gridRowsShown(); ++below) {
    someRowDiffers = someRowDiffers || !showing(below);
  }
  if (!besideShows || !belowShows || !someRowDiffers) {
    return false;
  }
  bool differs = false;
  for (int below = row + 1; below < gridRowsShown(); ++below) {
    for (int column = 0; column < screenColumns; ++column) {
      const Place place{below, column};
      if (!looksAlike(blank, wantedAt(place), place)) {
        return false;
      }
      differs = differs || !looksAlike(shownInGrid(place), blank, place);
    }
  }
  return differs;
}

// The first cell from `from` on, row by row, that the grid still has to
// draw; where none is left, the cursor's place, where the renderer goes next.
Place GridPainter::nextToDraw(Place from) const {
  for (int row = from.row; row < gridRowsShown(); ++row) {
    const Columns columns = differing(row);
    for (int column = row == from.row ? std::max(from.column, columns.from) : columns.from; column < columns.to;
         ++column) {
      const Place place{row, column};
      if (!looksAlike(shownInGrid(place), wantedAt(place), place) && !skipsCell(place)) {
        return place;
      }
    }
  }
  return cursorCell_.value_or(Place{});
}

std::size_t GridPainter::moveCost(Place from, Place to) const {
  return mover_.cost(from, to, size_.columns, [this](int row, int column) { return reprinted({row, column}); });
}

// A run of one cell written once and repeated by the terminal, where that is
// shorter than writing the cells of the run that differ one by one. Blanks
// alike to the eye join the run. The run stops at the grid's edge, where a
// terminal might wrap a repetition or cut it short, and before a cell that is
// not to be written. Returns the number of cells written, or 0.
int GridPainter::repeatCell(std::string& out, Place place) {
  const TerminalCell first = wantedAt(place);
  const std::string& glyph = glyphs_.at(first.code);
  if (capabilities_.repeatCharacter.empty() || glyph.size() != 1 || skipsCell(place)) {
    return 0;
  }
  // At the least a byte for each cell that differs, and for the cells
  // between that already show right a reprint or the shortest single step.
  constexpr int shortestStep = 3;
  std::size_t written = 1;
  int alikeSince = 0;
  int last = place.column;
  for (int column = place.column + 1; column < screenColumns; ++column) {
    const Place next{place.row, column};
    const TerminalCell& wanted = wantedAt(next);
    if (skipsCell(next) || !looksAlike(first, wanted, next)) {
      break;
    }
    if (looksAlike(shownInGrid(next), wanted, next)) {
      ++alikeSince;
      continue;
    }
    written += static_cast<std::size_t>(std::min(alikeSince, shortestStep)) + 1;
    alikeSince = 0;
    last = column;
  }
  const int count = last - place.column + 1;
  if (count < 2) { // most glyphs differ from the next
    return 0;
  }
  const std::optional<std::string> repeated = repetition(glyph.front(), place, count, written);
  if (!repeated) {
    return 0;
  }
  moveForPrint(out, place);
  setPen(out, first.pen);
  out += *repeated;
  for (int column = place.column; column <= last; ++column) {
    shownInGrid({place.row, column}) = first;
  }
  cursor_ = Place{place.row, last + 1};
  return count;
}

// `count` of a glyph from `from` on, where the terminal repeats it in fewer
// bytes than `shorterThan`. The terminal repeats the last character it was
// given as one cell: a glyph of one printable byte, never the last byte of a
// longer one. A count of 1 may go as a parameter of 0, which means 1 more.
// Some terminals take the cursor that a repetition leaves in the last column
// for one waiting for the wrap, and put the next glyph on the next row: a
// repetition that would end there stops a cell short, and the glyph is
// written once more.
std::optional<std::string> GridPainter::repetition(char glyph, Place from, int count, std::size_t shorterThan) const {
  const auto byte = static_cast<unsigned char>(glyph);
  const bool beforeLastColumn = from.column + count == size_.columns - 1;
  const int repeated = beforeLastColumn ? count - 1 : count;
  // No filling is shorter than its fewest bytes: where those do not beat
  // `shorterThan`, none is made.
  const std::size_t fewest = fewestRepetitionBytes_ + (beforeLastColumn ? 1 : 0);
  if (capabilities_.repeatCharacter.empty() || byte < 0x20 || byte > 0x7e || repeated < 2 || fewest >= shorterThan) {
    return std::nullopt;
  }
  std::string sequence = repeatCharacter_.text(byte, repeated);
  if (sequence.empty()) {
    return std::nullopt;
  }
  if (beforeLastColumn) {
    sequence += glyph;
  }
  return sequence.size() < shorterThan ? std::optional(std::move(sequence)) : std::nullopt;
}

} // namespace colorsetup
