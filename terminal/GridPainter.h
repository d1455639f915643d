#pragma once

#include "ports/DisplayPort.h"
#include "terminal/CapabilityFillings.h"
#include "terminal/Charset.h"
#include "terminal/ColorEncoder.h"
#include "terminal/CursorMover.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalCapabilities.h"
#include "terminal/movingRowsUp.h"

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace colorsetup {

// Brings what a terminal shows of the grid, and of the border colour beyond
// it, up to date with the text screen, remembering what it shows so that each
// call sends only the cells that changed, with the colour changes and cursor
// moves they need. The grid sits at the terminal's top left; the rest of a
// larger terminal is kept as two areas (right of the grid and below it) so
// that the work does not grow with the window.
class GridPainter {
public:
  // The description is the terminal's, held by its owner for the painter's life.
  GridPainter(const TerminalCapabilities& capabilities, GlyphBytes glyphs);
  GridPainter(TerminalCapabilities&&, GlyphBytes) = delete;

  // A terminal of another size is taken to show nothing known.
  void fitTo(TerminalSize size);
  void paint(std::string& out, const ScreenView& screen);
  void moveTo(std::string& out, Place place);
  // The terminal's own colours beyond the grid, and set; the grid stays.
  void giveBackBorderArea(std::string& out);
  // After this nothing is taken to show, not even the size.
  void forget();
  // The terminal was set to its own colours by other output.
  void colorsReset() { pen_ = PenState{}; }
  [[nodiscard]] TerminalSize size() const { return size_; }

private:
  struct TerminalCell {
    std::uint8_t code = ' ';
    Pen pen;
    // As the four bytes they are, each a value of its own: the estimates
    // compare cells by the thousand.
    friend bool operator==(const TerminalCell& one, const TerminalCell& other) {
      return std::bit_cast<std::uint32_t>(one) == std::bit_cast<std::uint32_t>(other);
    }
  };
  static_assert(sizeof(TerminalCell) == sizeof(std::uint32_t) && std::has_unique_object_representations_v<TerminalCell>,
                "cells compared byte by byte");

  static constexpr std::size_t rowCells = screenColumns;
  static constexpr std::size_t gridCells = std::size_t{screenRows} * rowCells;
  // Row by row; nothing where the terminal's cell is not known.
  using GridCells = std::array<std::optional<TerminalCell>, gridCells>;
  // The columns of a row, `from` to `to` - 1, outside which every cell
  // already looks as the text screen wants it. A row with none shows as
  // wanted: no estimate counts it and no plan draws in it. Where nothing is
  // known, the whole row. Most updates change a cell or two: the estimates
  // and plans look only between these.
  struct Columns {
    int from = 0;
    int to = screenColumns;
  };
  using RowsDiffering = std::array<Columns, screenRows>;

  // Rows top to bottom - 1, columns left to right - 1, all in one pen when known.
  struct BorderArea {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    std::optional<Pen> shows;
  };

  // One way to bring the terminal up to date: the rows to scroll first, or
  // the colour to clear it in first, then the cells that still differ.
  struct Plan {
    std::optional<RowsUp> scroll;
    std::optional<Pen> clearIn;
    std::optional<Pen> first; // a pen whose cells go before all others
  };
  // The painter's memory of what the terminal shows, as one value, for
  // drawing more than one plan from the same start.
  struct Snapshot {
    explicit Snapshot(const GridPainter& painter)
        : cells(painter.shown_), border(painter.border_), pen(painter.pen_), cursor(painter.cursor_),
          differing(painter.differing_) {}
    GridCells cells;
    std::array<BorderArea, 2> border;
    std::optional<PenState> pen;
    std::optional<Place> cursor;
    RowsDiffering differing;
  };

  void paintWith(std::string& out, const ScreenView& screen, const Plan& plan);
  void endInCursorPen(std::string& out, const ScreenView& screen);
  [[nodiscard]] std::optional<Pen> cursorPen() const;
  [[nodiscard]] Snapshot snapshot() const;
  void restore(const Snapshot& snapshot);
  [[nodiscard]] std::vector<Plan> plansWorthTrying(const ScreenView& screen) const;
  void paintShortest(std::string& out, const ScreenView& screen, const std::vector<Plan>& plans);
  [[nodiscard]] bool givenUp(const std::string& out) const;
  void takeWanted(const ScreenView& screen);
  void findRowsShowing();
  [[nodiscard]] const Columns& differing(int row) const { return differing_.at(static_cast<std::size_t>(row)); }
  [[nodiscard]] bool showing(int row) const { return differing(row).from >= differing(row).to; }
  void narrowDiffering(int row);
  void mayDiffer(int row, Columns columns);
  static Columns changedColumns(const std::array<Cell, screenColumns>& now,
                                const std::array<Cell, screenColumns>& before);
  [[nodiscard]] std::optional<RowsUp> scrollWorthTrying() const;
  [[nodiscard]] int scrollCost(int bottom) const;
  [[nodiscard]] int cellsToDraw(int wantedRow, int shownRow, Columns columns = {0, screenColumns}) const;
  [[nodiscard]] int toDraw(const std::optional<TerminalCell>& shown, const TerminalCell& wanted, Place place) const;
  [[nodiscard]] int cellsAfterScrollingIn(int row) const;
  [[nodiscard]] std::optional<TerminalCell> erasedByScroll(int row) const;
  void scroll(std::string& out, RowsUp rows);
  [[nodiscard]] std::optional<Pen> clearWorthTrying(const ScreenView& screen) const;
  [[nodiscard]] std::int64_t cellsChanging(const Pen& border) const;
  [[nodiscard]] bool fewestNotErased(std::span<const TerminalCell> cells, std::int64_t fewest) const;
  void clear(std::string& out, const Pen& pen);
  [[nodiscard]] std::optional<Pen> penWorthDrawingFirst(const std::optional<Pen>& clearIn,
                                                        const std::optional<Pen>& except = std::nullopt) const;
  void drawGrid(std::string& out, const std::optional<Pen>& only, const std::optional<Pen>& except = std::nullopt);
  void paintBorder(std::string& out, const Pen& pen);
  void paintArea(std::string& out, const BorderArea& area, bool erases);
  // A blank the terminal erases in its colours.
  [[nodiscard]] bool erasable(const TerminalCell& cell) const;
  [[nodiscard]] bool erasesIn(const Pen& pen) const;
  [[nodiscard]] bool erasesRowsIn(const Pen& pen) const;
  [[nodiscard]] std::int64_t paintCost(const BorderArea& area, const Pen& pen) const;
  [[nodiscard]] int gridRowsShown() const;
  // Runs of one cell along a row, in GridPainterRuns.cpp.
  struct Erasure {
    std::string_view sequence; // none where the terminal has no such erasure
    int cells = 0;
  };
  int eraseBlanks(std::string& out, Place place);
  [[nodiscard]] const Erasure* shortestErasure(const std::array<Erasure, 2>& erasures, Place from, Place next,
                                               std::size_t blanks) const;
  [[nodiscard]] bool erasingBelowPays(int row, const TerminalCell& blank) const;
  [[nodiscard]] Place nextToDraw(Place from) const;
  [[nodiscard]] std::size_t moveCost(Place from, Place to) const;
  int repeatCell(std::string& out, Place place);
  [[nodiscard]] std::optional<std::string> repetition(char glyph, Place from, int count, std::size_t shorterThan) const;
  [[nodiscard]] bool looksAlike(const std::optional<TerminalCell>& shown, const TerminalCell& wanted,
                                Place place) const;
  [[nodiscard]] const TerminalCell& wantedAt(Place place) const;
  static Pen borderPen(const ScreenView& screen);
  void drawCell(std::string& out, Place place, const TerminalCell& cell);
  void moveForPrint(std::string& out, Place place);
  [[nodiscard]] const std::string* reprinted(Place place) const;
  void setPen(std::string& out, const Pen& pen);
  [[nodiscard]] bool penShows(const Pen& pen) const;
  [[nodiscard]] bool skipsCell(Place place) const;
  static std::size_t cellIndex(Place place);
  [[nodiscard]] std::optional<TerminalCell>& shownInGrid(Place place);
  [[nodiscard]] const std::optional<TerminalCell>& shownInGrid(Place place) const;
  [[nodiscard]] std::optional<TerminalCell> shownAt(Place place) const;
  // A row of the grid as the terminal shows it and as the text screen wants
  // it: the estimates read whole rows, cell by cell.
  [[nodiscard]] std::span<const std::optional<TerminalCell>, rowCells> shownRowCells(int row) const;
  [[nodiscard]] std::span<const TerminalCell, rowCells> wantedRowCells(int row) const;

  const TerminalCapabilities& capabilities_;
  GlyphBytes glyphs_;
  ColorEncoder colors_;
  CursorMover mover_;
  CapabilityFillings eraseCharacters_;
  CapabilityFillings repeatCharacter_;
  // What the counted erasure and the repetition send at the fewest, filled
  // in with any parameters: a weighing they cannot win fills neither in.
  std::size_t fewestErasureBytes_;
  std::size_t fewestRepetitionBytes_;

  TerminalSize size_;
  GridCells shown_;
  std::array<BorderArea, 2> border_;
  std::optional<PenState> pen_;
  std::optional<Place> cursor_;
  std::optional<Place> cursorCell_; // where the text screen has its cursor
  // The text screen's cells in the terminal's terms, taken once per paint:
  // every estimate and plan reads them many times over.
  std::array<TerminalCell, gridCells> wanted_;
  std::optional<CellGrid> painted_; // the text screen they were taken from
  RowsDiffering differing_{};
  // While plans are weighed, the bytes of the shortest drawn so far.
  std::optional<std::size_t> givenUpPast_;
  // The bytes of the plan being drawn and of the shortest so far, whose room
  // stays for the next paint's plans.
  std::pair<std::string, std::string> planBytes_;
};

} // namespace colorsetup
