#include "terminal/GridPainter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>
#include <type_traits>
#include <utility>

namespace colorsetup {

GridPainter::GridPainter(const TerminalCapabilities& capabilities, GlyphBytes glyphs)
    : capabilities_(capabilities), glyphs_(std::move(glyphs)), colors_(capabilities_), mover_(capabilities_),
      eraseCharacters_(capabilities_.eraseCharacters), repeatCharacter_(capabilities_.repeatCharacter),
      fewestErasureBytes_(fewestBytesFilled(capabilities_.eraseCharacters)),
      fewestRepetitionBytes_(fewestBytesFilled(capabilities_.repeatCharacter)) {}

void GridPainter::paint(std::string& out, const ScreenView& screen) {
  takeWanted(screen);
  findRowsShowing();
  const std::vector<Plan> plans = plansWorthTrying(screen);
  if (plans.size() == 1) {
    paintWith(out, screen, plans.front());
  } else {
    paintShortest(out, screen, plans);
  }
  endInCursorPen(out, screen);
  // Found now, while the rows just drawn are few, so that the next paint
  // looks again only at the rows the text screen changes.
  findRowsShowing();
}

std::vector<GridPainter::Plan> GridPainter::plansWorthTrying(const ScreenView& screen) const {
  std::vector<Plan> plans{Plan{}};
  if (const std::optional<RowsUp> rows = scrollWorthTrying()) {
    plans.push_back({rows, std::nullopt, std::nullopt});
  }
  const std::optional<Pen> clearIn = clearWorthTrying(screen);
  if (clearIn) {
    plans.push_back({std::nullopt, clearIn, std::nullopt});
  }
  if (const std::optional<Pen> first = penWorthDrawingFirst(clearIn)) {
    plans.push_back({std::nullopt, clearIn, first});
  }
  return plans;
}

// The estimates count cells, not the colours and moves between them: where
// more than one way may be shorter, each is drawn and the shortest sent; of
// two as short, the one earlier in the list. The later plans are most often
// the shorter, so they are drawn first: an earlier one is then given up as
// soon as its bytes pass the shortest so far, as bytes only grow, and taken
// where it is as short. The plan drawn last leaves the painter's memory as
// it drew it, which is kept where that plan is taken; the memory of one
// drawn before is kept apart only where it is the shortest so far.
void GridPainter::paintShortest(std::string& out, const ScreenView& screen, const std::vector<Plan>& plans) {
  const Snapshot start = snapshot();
  auto& [bytes, shortest] = planBytes_;
  std::optional<Snapshot> shortestLeft; // nothing where the plan drawn last is the shortest
  for (std::size_t left = plans.size(); left > 0; --left) {
    bytes.clear();
    paintWith(bytes, screen, plans[left - 1]);
    const std::size_t received = bytesReceived(capabilities_, bytes);
    if (!givenUpPast_ || received <= *givenUpPast_) {
      givenUpPast_ = received;
      std::swap(bytes, shortest);
      if (left > 1) {
        shortestLeft.emplace(*this);
      } else {
        shortestLeft.reset();
      }
    }
    if (left > 1) {
      restore(start);
    }
  }
  givenUpPast_.reset();
  if (shortestLeft) {
    restore(*shortestLeft);
  }
  out += shortest;
}

// Each byte counts at least once as received: bytes longer than the shortest
// plan's can never be sent instead of them.
bool GridPainter::givenUp(const std::string& out) const {
  return givenUpPast_ && out.size() > *givenUpPast_;
}

// The next update is most often a key's echo at the cursor, in the pen of the
// answer the cursor stands in, as the cell before it shows: at the start of a
// row, the last cell of the row above, where an answer that ran on wrapped
// from. On eight and
// sixteen colours the change to it is often a reset and the colours again,
// since bold and blink go off only that way: made now, it goes with this
// update, whose bytes are on their way anyway, and the echo is its glyph
// alone.
void GridPainter::endInCursorPen(std::string& out, const ScreenView& screen) {
  const bool fewColors =
      capabilities_.colorMode == ColorMode::colors8 || capabilities_.colorMode == ColorMode::colors16;
  if (!fewColors || !screen.cursor.visible || !cursorPen()) {
    return;
  }
  setPen(out, *cursorPen());
}

// The pen of the answer the cursor stands in, as the cell before it shows.
std::optional<Pen> GridPainter::cursorPen() const {
  if (!cursorCell_ || cursorCell_->row >= gridRowsShown() || cursorCell_->column > screenColumns) {
    return std::nullopt;
  }
  const Place before = cursorCell_->column > 0 ? Place{cursorCell_->row, cursorCell_->column - 1}
                       : cursorCell_->row > 0  ? Place{cursorCell_->row - 1, screenColumns - 1}
                                               : *cursorCell_;
  return wantedAt(before).pen;
}

void GridPainter::paintWith(std::string& out, const ScreenView& screen, const Plan& plan) {
  if (plan.scroll) {
    scroll(out, *plan.scroll);
    findRowsShowing();
  }
  if (plan.clearIn) {
    clear(out, *plan.clearIn);
    findRowsShowing();
  }
  if (plan.first) {
    drawGrid(out, plan.first);
    // The pen with the most runs of what is left may stand between other pens
    // too, as the row numbers do once the blanks around them are drawn. The
    // cursor's own pen goes last, after every other cell, so that the update
    // ends in it: the echo that most often comes next then needs no change of
    // pen, and the pen is set once, not again after the cells below it.
    const std::optional<Pen> last = cursorPen();
    while (!givenUp(out)) {
      const std::optional<Pen> next = penWorthDrawingFirst(std::nullopt, last);
      if (!next) {
        break;
      }
      drawGrid(out, next);
    }
    if (last) {
      drawGrid(out, std::nullopt, last);
    }
  }
  drawGrid(out, std::nullopt);
  paintBorder(out, borderPen(screen));
}

GridPainter::Snapshot GridPainter::snapshot() const {
  return Snapshot(*this);
}

void GridPainter::restore(const Snapshot& snapshot) {
  shown_ = snapshot.cells;
  border_ = snapshot.border;
  pen_ = snapshot.pen;
  cursor_ = snapshot.cursor;
  differing_ = snapshot.differing;
}

namespace {

using CellRow = std::array<Cell, screenColumns>;

constexpr std::size_t cellsPerWord = sizeof(std::uint64_t) / sizeof(Cell);
static_assert(screenColumns % cellsPerWord == 0, "rows compared a word at a time");

std::uint64_t wordAt(const CellRow& cells, std::size_t word) {
  std::uint64_t value = 0;
  std::memcpy(&value, &cells.at(word * cellsPerWord), sizeof value);
  return value;
}

} // namespace

// The columns from the first to the last cell that differ between two rows,
// found a word of cells at a time from each end; none where none differ.
GridPainter::Columns GridPainter::changedColumns(const CellRow& now, const CellRow& before) {
  static_assert(std::has_unique_object_representations_v<Cell>, "rows compared byte by byte");
  constexpr std::size_t words = screenColumns / cellsPerWord;
  std::size_t first = 0;
  while (first < words && wordAt(now, first) == wordAt(before, first)) {
    ++first;
  }
  if (first == words) {
    return {0, 0};
  }
  std::size_t last = words - 1;
  while (wordAt(now, last) == wordAt(before, last)) {
    --last;
  }
  std::size_t from = first * cellsPerWord;
  while (now.at(from) == before.at(from)) {
    ++from;
  }
  std::size_t to = (last + 1) * cellsPerWord;
  while (now.at(to - 1) == before.at(to - 1)) {
    --to;
  }
  return {static_cast<int>(from), static_cast<int>(to)};
}

// The text screen in the terminal's terms, again only where it changed since
// the last paint. A cell that looked as wanted still does where it stayed,
// unless the cursor came to it: a blank's foreground shows there.
void GridPainter::takeWanted(const ScreenView& screen) {
  for (std::size_t row = 0; row < screenRows; ++row) {
    const CellRow& cells = screen.cells.at(row);
    if (painted_ && std::memcmp(cells.data(), painted_->at(row).data(), sizeof cells) == 0) {
      continue;
    }
    const Columns changed = painted_ ? changedColumns(cells, painted_->at(row)) : Columns{0, screenColumns};
    std::transform(cells.begin() + changed.from, cells.begin() + changed.to,
                   wanted_.begin() + static_cast<std::ptrdiff_t>(cellIndex({static_cast<int>(row), changed.from})),
                   [](const Cell& cell) {
                     return TerminalCell{cell.code,
                                         {static_cast<std::uint8_t>(cell.attribute & 15),
                                          static_cast<std::uint8_t>((cell.attribute >> 4) & 7),
                                          (cell.attribute & 128) != 0}};
                   });
    mayDiffer(static_cast<int>(row), changed);
  }
  painted_ = screen.cells;
  // Hidden or not: the terminal's own cursor shows there after the run.
  const Place cursor = placeOf(screen.cursor.position);
  if (cursor != cursorCell_ && cursor.row >= 0 && cursor.row < screenRows && cursor.column < screenColumns) {
    mayDiffer(cursor.row, {cursor.column, cursor.column + 1});
  }
  cursorCell_ = cursor;
}

// The columns that may differ in `row` take in `columns` too.
void GridPainter::mayDiffer(int row, Columns columns) {
  Columns& differing = differing_.at(static_cast<std::size_t>(row));
  differing =
      showing(row) ? columns : Columns{std::min(differing.from, columns.from), std::max(differing.to, columns.to)};
}

// Drawing only ever brings cells closer to what is wanted, so a cell found
// looking as wanted stays so until the terminal's rows move or clear, or the
// text screen changes it: only the columns that may differ are looked at.
void GridPainter::findRowsShowing() {
  for (int row = 0; row < gridRowsShown(); ++row) {
    if (!showing(row)) {
      narrowDiffering(row);
    }
  }
}

// The columns of `row` between its first and its last cell that differ.
void GridPainter::narrowDiffering(int row) {
  const auto shown = shownRowCells(row);
  const auto wanted = wantedRowCells(row);
  const auto alike = [&](int column) {
    const auto at = static_cast<std::size_t>(column);
    return looksAlike(shown[at], wanted[at], {row, column});
  };
  Columns& columns = differing_.at(static_cast<std::size_t>(row));
  while (columns.from < columns.to && alike(columns.from)) {
    ++columns.from;
  }
  while (columns.from < columns.to && alike(columns.to - 1)) {
    --columns.to;
  }
}

void GridPainter::forget() {
  size_ = {};
  shown_.fill(std::nullopt);
  for (BorderArea& area : border_) {
    area.shows.reset();
  }
  pen_.reset();
  cursor_.reset();
  differing_.fill(Columns{});
}

// All of the grid, or on a terminal of the fewest rows all but its last row,
// which holds nothing but blanks.
int GridPainter::gridRowsShown() const {
  return std::min(size_.rows, screenRows);
}

// A terminal that changed its size may have moved or rewrapped anything.
void GridPainter::fitTo(TerminalSize size) {
  if (size_ != size) {
    forget();
    size_ = size;
    border_ = {BorderArea{0, screenColumns, gridRowsShown(), size.columns, std::nullopt},
               BorderArea{gridRowsShown(), 0, size.rows, size.columns, std::nullopt}};
  }
}

// About the bytes that move the rows down to `bottom` up: two moves, lines
// deleted and as many inserted, or two scroll regions, a move and the scroll;
// where the rows reach the terminal's foot, a move and the deletion alone.
int GridPainter::scrollCost(int bottom) const {
  constexpr int toFoot = 8;
  constexpr int deletingAndInserting = 16;
  constexpr int inRegion = 24;
  const bool deletes = !capabilities_.deleteLine.empty() || !capabilities_.deleteLines.empty();
  if (!deletes) {
    return inRegion;
  }
  return bottom == size_.rows - 1 ? toFoot : deletingAndInserting;
}

// Where the text screen moved some of its rows up, the terminal can move what
// it shows of them too, for a few sequences instead of most of their cells:
// the rows and the distance whose move saves most cells.
std::optional<RowsUp> GridPainter::scrollWorthTrying() const {
  if (!movesRowsUp(capabilities_)) {
    return std::nullopt;
  }
  const int rows = gridRowsShown();
  // Rows of which nothing is known gain nothing by moving, as the first
  // screen's do: there is nothing to weigh.
  const auto shownRows = std::span(shown_).first(static_cast<std::size_t>(rows) * screenColumns);
  if (std::none_of(shownRows.begin(), shownRows.end(), [](const auto& cell) { return cell.has_value(); })) {
    return std::nullopt;
  }
  std::array<int, screenRows> staying{}; // the cells to draw where the row stays
  for (int row = 0; row < rows; ++row) {
    staying.at(static_cast<std::size_t>(row)) = cellsToDraw(row, row, differing(row));
  }
  // No move saves more cells than there are to draw: an echo never pays for
  // weighing the moves.
  if (std::accumulate(staying.begin(), staying.end(), 0) <= scrollCost(rows - 1)) {
    return std::nullopt;
  }
  int best = 0; // cells saved, less the move's cost
  std::optional<RowsUp> chosen;
  constexpr int farthest = 3;             // a message and a prompt or two at most
  std::array<int, screenRows> incoming{}; // where the row comes in blank
  for (int row = 1; row < rows; ++row) {
    incoming.at(static_cast<std::size_t>(row)) = cellsAfterScrollingIn(row);
  }
  for (int by = 1; by <= farthest; ++by) {
    std::array<int, screenRows> moving{}; // where the row `by` below moves up to it
    for (int row = 0; row + by < rows; ++row) {
      moving.at(static_cast<std::size_t>(row)) = cellsToDraw(row, row + by);
    }
    for (int bottom = by; bottom < rows; ++bottom) {
      int saving = 0;
      for (int row = bottom - by + 1; row <= bottom; ++row) {
        saving += staying.at(static_cast<std::size_t>(row)) - incoming.at(static_cast<std::size_t>(row));
      }
      for (int top = bottom - by; top >= 0; --top) {
        saving += staying.at(static_cast<std::size_t>(top)) - moving.at(static_cast<std::size_t>(top));
        if (saving - scrollCost(bottom) > best) {
          best = saving - scrollCost(bottom);
          chosen = RowsUp{top, bottom, by};
        }
      }
    }
  }
  return chosen;
}

// The cells of the text screen's row `wantedRow` that differ from what the
// terminal shows on `shownRow`.
int GridPainter::cellsToDraw(int wantedRow, int shownRow, Columns columns) const {
  const auto shown = shownRowCells(shownRow);
  const auto wanted = wantedRowCells(wantedRow);
  int cells = 0;
  for (int column = columns.from; column < columns.to; ++column) {
    const auto at = static_cast<std::size_t>(column);
    cells += toDraw(shown[at], wanted[at], {wantedRow, column});
  }
  return cells;
}

// A cell that differs costs about its glyph, except for blanks where the
// terminal erases in the colour set, whose runs go for a few bytes.
int GridPainter::toDraw(const std::optional<TerminalCell>& shown, const TerminalCell& wanted, Place place) const {
  return erasable(wanted) || looksAlike(shown, wanted, place) ? 0 : 1;
}

// A row that comes in shows blanks that erasing gives, or the terminal's own
// colours, which no cell of the grid has. Whether a blank erases goes by its
// background alone, so no other cell looks like such a blank: the row costs
// the cells that erasing does not give, whichever blank it came in as.
int GridPainter::cellsAfterScrollingIn(int row) const {
  const auto wanted = wantedRowCells(row);
  return static_cast<int>(
      std::count_if(wanted.begin(), wanted.end(), [this](const TerminalCell& cell) { return !erasable(cell); }));
}

// The row that comes in shows the blanks the terminal erases in: the current
// background, set to the row's last blank, where it erases in that; otherwise
// its own colours, which no cell of the grid has.
std::optional<GridPainter::TerminalCell> GridPainter::erasedByScroll(int row) const {
  const TerminalCell& last = wantedAt({row, screenColumns - 1});
  if (erasable(last)) {
    return last;
  }
  return std::nullopt;
}

void GridPainter::scroll(std::string& out, RowsUp rows) {
  const std::optional<TerminalCell> erased = erasedByScroll(rows.bottom);
  if (erased) {
    setPen(out, erased->pen);
  }
  RowsMoved moved = movingRowsUp(capabilities_, mover_, rows, size_.rows);
  out += moved.bytes;
  cursor_ = moved.cursor;
  const auto rowAt = [this](int row) { return shown_.begin() + static_cast<std::ptrdiff_t>(row) * screenColumns; };
  const int firstIncoming = rows.bottom - rows.by + 1;
  std::copy(rowAt(rows.top + rows.by), rowAt(rows.bottom + 1), rowAt(rows.top));
  std::fill(rowAt(firstIncoming), rowAt(rows.bottom + 1), erased);
  differing_.fill(Columns{});
  // Whole lines scroll, the border beside the grid too: only the new lines'
  // part of it may differ.
  const std::optional<Pen> border = border_[0].shows;
  if (size_.columns > screenColumns && border && (!erased || erased->pen != *border)) {
    setPen(out, *border);
    paintArea(out, {firstIncoming, screenColumns, rows.bottom + 1, size_.columns, border}, erasesRowsIn(*border));
  }
}

namespace {

// Every pen of the grid has a number below this.
constexpr std::size_t colours = 16;
constexpr std::size_t pens = 2 * colours * colours;

std::size_t penIndex(const Pen& pen) {
  return std::size_t{pen.foreground} + colours * std::size_t{pen.background} + (pen.blink ? colours * colours : 0);
}

} // namespace

// Where most of the grid must change and most of what it must show is blanks
// of one colour, clearing the terminal in that colour and drawing the rest may
// be shorter: the colour to clear in, one that erasures give. The border costs
// its erasures, whatever the size of the window.
std::optional<Pen> GridPainter::clearWorthTrying(const ScreenView& screen) const {
  if (capabilities_.clearScreen.empty() || (!capabilities_.backColorErase && !capabilities_.blackDefaultBackground)) {
    return std::nullopt;
  }
  const Pen border = borderPen(screen);
  const std::int64_t changed = cellsChanging(border);
  // No clear is shorter than this, whatever is left to draw after it: an
  // echo never pays for counting the blanks.
  constexpr std::int64_t clearingCost = 16; // the clear and a colour change, about
  if (changed <= clearingCost) {
    return std::nullopt;
  }
  const int cellsShown = gridRowsShown() * screenColumns;
  const auto shownCells = std::span(wanted_).first(static_cast<std::size_t>(cellsShown));
  // Whatever the colour, each cell that erasing does not give is drawn after
  // the clear: where those alone weigh as much as the change, no clear wins.
  if (fewestNotErased(shownCells, changed - clearingCost)) {
    return std::nullopt;
  }
  std::array<int, pens> blanks{};
  std::optional<Pen> commonest;
  int commonestBlanks = 0;
  for (const TerminalCell& wanted : shownCells) {
    if (!erasable(wanted)) {
      continue;
    }
    if (const int counted = ++blanks.at(penIndex(wanted.pen)); counted > commonestBlanks) {
      commonest = wanted.pen;
      commonestBlanks = counted;
    }
  }
  std::int64_t borderAfterClear = 0;
  for (const BorderArea& area : border_) {
    borderAfterClear += paintCost(area, border);
  }
  // The border's own colour may be the better one to clear in.
  const auto costAfter = [&](const Pen& pen) {
    return std::int64_t{cellsShown - blanks.at(penIndex(pen))} + (pen == border ? 0 : borderAfterClear);
  };
  if (erasesIn(border) && (!commonest || costAfter(border) < costAfter(*commonest))) {
    commonest = border;
  }
  if (!commonest || costAfter(*commonest) + clearingCost >= changed) {
    return std::nullopt;
  }
  return commonest;
}

// Whether at least `fewest` of `cells` are ones that erasing does not give:
// they are looked at only until that is known either way.
bool GridPainter::fewestNotErased(std::span<const TerminalCell> cells, std::int64_t fewest) const {
  std::int64_t found = 0;
  auto left = static_cast<std::int64_t>(cells.size());
  for (const TerminalCell& cell : cells) {
    if (found >= fewest || found + left < fewest) {
      break;
    }
    found += erasable(cell) ? 0 : 1;
    --left;
  }
  return found >= fewest;
}

// The grid's cells that do not show as wanted, and the border's erasures
// where it does not show `border`.
std::int64_t GridPainter::cellsChanging(const Pen& border) const {
  std::int64_t changed = 0;
  for (int row = 0; row < gridRowsShown(); ++row) {
    const auto shown = shownRowCells(row);
    const auto wanted = wantedRowCells(row);
    for (int column = differing(row).from; column < differing(row).to; ++column) {
      const auto at = static_cast<std::size_t>(column);
      changed += looksAlike(shown[at], wanted[at], {row, column}) ? 0 : 1;
    }
  }
  for (const BorderArea& area : border_) {
    changed += area.shows != border ? paintCost(area, border) : 0;
  }
  return changed;
}

void GridPainter::clear(std::string& out, const Pen& pen) {
  setPen(out, pen);
  out += capabilities_.clearScreen;
  shown_.fill(TerminalCell{' ', pen});
  differing_.fill(Columns{});
  for (BorderArea& area : border_) {
    area.shows = pen;
  }
  cursor_ = Place{0, 0};
}

// Where the cells of one pen stand in many runs, each between cells of other
// pens, as the row numbers down the left of a screen do, drawing them first,
// one run after another, may save a change of pen for each run: the pen with
// the most runs of the cells still to draw, where it has a few and there are
// other pens. `clearIn` is the colour the plan clears the screen in first;
// `except` a pen left for later.
std::optional<Pen> GridPainter::penWorthDrawingFirst(const std::optional<Pen>& clearIn,
                                                     const std::optional<Pen>& except) const {
  constexpr int fewestRuns = 4;
  std::array<int, pens> runs{};
  int allRuns = 0;
  std::optional<Pen> most;
  for (int row = 0; row < gridRowsShown(); ++row) {
    std::optional<Pen> last;
    const Columns columns = clearIn ? Columns{} : differing(row);
    for (int column = columns.from; column < columns.to; ++column) {
      const Place place{row, column};
      const TerminalCell& wanted = wantedAt(place);
      const std::optional<TerminalCell> shown = clearIn ? TerminalCell{' ', *clearIn} : shownAt(place);
      if (looksAlike(shown, wanted, place) || wanted.pen == last) {
        continue;
      }
      last = wanted.pen;
      ++allRuns;
      if (++runs.at(penIndex(wanted.pen)) > (most ? runs.at(penIndex(*most)) : 0) && wanted.pen != except) {
        most = wanted.pen;
      }
    }
  }
  if (!most || runs.at(penIndex(*most)) < fewestRuns || runs.at(penIndex(*most)) == allRuns) {
    return std::nullopt;
  }
  return most;
}

// Row by row, the cells that differ from what the terminal shows; only those
// in `only`, where given, and none in `except`. A row drawn whole, with no
// cell left out, then shows as wanted: no estimate need look at it again.
void GridPainter::drawGrid(std::string& out, const std::optional<Pen>& only, const std::optional<Pen>& except) {
  for (int row = 0; row < gridRowsShown() && !givenUp(out); ++row) {
    bool whole = !only && !except;
    const Columns columns = differing(row);
    for (int column = columns.from; column < columns.to;) {
      const Place place{row, column};
      const TerminalCell& wanted = wantedAt(place);
      if ((only && wanted.pen != *only) || (except && wanted.pen == *except) ||
          looksAlike(shownInGrid(place), wanted, place)) {
        ++column;
      } else if (const int erased = erasable(wanted) ? eraseBlanks(out, place) : 0; erased > 0) {
        column += erased;
      } else if (const int repeated = repeatCell(out, place); repeated > 0) {
        column += repeated;
      } else {
        if (skipsCell(place)) {
          whole = false;
        } else {
          drawCell(out, place, wanted);
        }
        ++column;
      }
    }
    if (whole) {
      differing_.at(static_cast<std::size_t>(row)) = Columns{0, 0};
    }
  }
}

void GridPainter::paintBorder(std::string& out, const Pen& pen) {
  for (BorderArea& area : border_) {
    if (area.shows != pen && paintCost(area, pen) > 0) {
      setPen(out, pen);
      paintArea(out, area, erasesRowsIn(pen));
      area.shows = pen;
    }
  }
}

// Erased where `erases` says the terminal erases in the pen set: the area
// below the grid reaches the end of the screen, each row right of it the end
// of its row. Elsewhere only blanks written out will do.
void GridPainter::paintArea(std::string& out, const BorderArea& area, bool erases) {
  if (erases && area.left == 0 && !capabilities_.clearToEnd.empty()) {
    moveTo(out, {area.top, 0});
    out += capabilities_.clearToEnd;
    return;
  }
  for (int row = area.top; row < area.bottom; ++row) {
    moveTo(out, {row, area.left});
    if (erases) {
      out += capabilities_.clearToLineEnd;
      continue;
    }
    const int end = skipsCell({row, area.right - 1}) ? area.right - 1 : area.right;
    const auto cells = static_cast<std::size_t>(end - area.left);
    out += repetition(' ', {row, area.left}, end - area.left, cells).value_or(std::string(cells, ' '));
    cursor_ = Place{row, end};
  }
}

bool GridPainter::erasable(const TerminalCell& cell) const {
  return cell.code == ' ' && erasesIn(cell.pen);
}

// Whether erased cells take the background of `pen`, once it is set: the
// current one where the terminal erases in that, or the default one, which
// stands for black where the terminal's is black.
bool GridPainter::erasesIn(const Pen& pen) const {
  return capabilities_.backColorErase || colors_.stateFor(pen).background < 0;
}

// Whether the border's rows can be erased to their ends in `pen`.
bool GridPainter::erasesRowsIn(const Pen& pen) const {
  return erasesIn(pen) && !capabilities_.clearToLineEnd.empty();
}

// About the bytes that `paintArea` sends for the area in `pen`.
std::int64_t GridPainter::paintCost(const BorderArea& area, const Pen& pen) const {
  constexpr std::int64_t erasure = 10; // a move, a colour and the erasure
  const std::int64_t rows = area.bottom - area.top;
  const std::int64_t columns = area.right - area.left;
  if (rows <= 0 || columns <= 0) {
    return 0;
  }
  if (!erasesRowsIn(pen)) {
    return capabilities_.repeatCharacter.empty() ? rows * columns : rows * erasure;
  }
  return area.left == 0 && !capabilities_.clearToEnd.empty() ? erasure : rows * erasure;
}

// Beyond the grid the terminal's own colours come back, so that no border
// stays around what follows the run; the grid stays as the run left it.
void GridPainter::giveBackBorderArea(std::string& out) {
  if (size_.rows <= screenRows && size_.columns == screenColumns) {
    return;
  }
  colors_.addChange(out, pen_, PenState{});
  pen_ = PenState{};
  for (BorderArea& area : border_) {
    if (area.bottom > area.top && area.right > area.left) {
      paintArea(out, area, !capabilities_.clearToLineEnd.empty());
      area.shows.reset();
    }
  }
}

// A blank shows nothing of its foreground and blink, except where the cursor
// takes its colour.
bool GridPainter::looksAlike(const std::optional<TerminalCell>& shown, const TerminalCell& wanted, Place place) const {
  return shown == wanted || (shown && shown->code == ' ' && wanted.code == ' ' &&
                             shown->pen.background == wanted.pen.background && place != cursorCell_);
}

const GridPainter::TerminalCell& GridPainter::wantedAt(Place place) const {
  return wanted_.at(cellIndex(place));
}

// Beyond the grid, blanks in the border colour.
Pen GridPainter::borderPen(const ScreenView& screen) {
  const auto border = static_cast<std::uint8_t>(screen.borderRegister & 15);
  return {border, border, false};
}

void GridPainter::drawCell(std::string& out, Place place, const TerminalCell& cell) {
  moveForPrint(out, place);
  setPen(out, cell.pen);
  out += glyphs_.at(cell.code);
  shownInGrid(place) = cell;
  cursor_ = Place{place.row, place.column + 1};
}

// With automatic margins, the character after the last column lands at the
// start of the next row without a move.
void GridPainter::moveForPrint(std::string& out, Place place) {
  const bool wraps = capabilities_.autoMargins && cursor_ && place.column == 0 && cursor_->row + 1 == place.row &&
                     cursor_->column == size_.columns;
  if (!wraps) {
    moveTo(out, place);
  }
}

// Most cells drawn follow the one before: no move to weigh.
void GridPainter::moveTo(std::string& out, Place place) {
  if (cursor_ == place) {
    return;
  }
  out += mover_.move(cursor_, place, size_.columns, [this](int row, int column) { return reprinted({row, column}); });
  cursor_ = place;
}

// Rewriting a few cells that already show in the current colours is often
// shorter than moving over them.
const std::string* GridPainter::reprinted(Place place) const {
  const auto shown = shownAt(place);
  return shown && penShows(shown->pen) ? &glyphs_.at(shown->code) : nullptr;
}

void GridPainter::setPen(std::string& out, const Pen& pen) {
  const PenState wanted = colors_.stateFor(pen);
  if (pen_ != wanted) {
    colors_.addChange(out, pen_, wanted);
    pen_ = wanted;
  }
}

bool GridPainter::penShows(const Pen& pen) const {
  return pen_ == colors_.stateFor(pen);
}

// Writing the bottom right cell of a terminal that wraps at once would scroll it.
bool GridPainter::skipsCell(Place place) const {
  return capabilities_.autoMargins && !capabilities_.eatsNewline && place.row == size_.rows - 1 &&
         place.column == size_.columns - 1;
}

std::size_t GridPainter::cellIndex(Place place) {
  return static_cast<std::size_t>(place.row) * screenColumns + static_cast<std::size_t>(place.column);
}

std::optional<GridPainter::TerminalCell>& GridPainter::shownInGrid(Place place) {
  return shown_.at(cellIndex(place));
}

const std::optional<GridPainter::TerminalCell>& GridPainter::shownInGrid(Place place) const {
  return shown_.at(cellIndex(place));
}

std::span<const std::optional<GridPainter::TerminalCell>, GridPainter::rowCells>
GridPainter::shownRowCells(int row) const {
  return std::span(shown_).subspan(cellIndex({row, 0})).first<rowCells>();
}

std::span<const GridPainter::TerminalCell, GridPainter::rowCells> GridPainter::wantedRowCells(int row) const {
  return std::span(wanted_).subspan(cellIndex({row, 0})).first<rowCells>();
}

std::optional<GridPainter::TerminalCell> GridPainter::shownAt(Place place) const {
  if (place.row < gridRowsShown() && place.column < screenColumns) {
    return shown_.at(cellIndex(place));
  }
  const BorderArea& area = place.row < gridRowsShown() ? border_[0] : border_[1];
  return area.shows ? std::optional(TerminalCell{' ', *area.shows}) : std::nullopt;
}

} // namespace colorsetup
