#include "terminal/TerminalRenderer.h"

#include <utility>

namespace colorsetup {

namespace {

// Rewriting is tried over this many cells at most; a cursor move is rarely longer.
constexpr int longestReprint = 6;

std::string noticeFor(TerminalSize size) {
  return "colorsetup needs a terminal of at least " + std::to_string(screenColumns) + " columns and " +
         std::to_string(screenRows) + " rows (this one has " + std::to_string(size.columns) + "x" +
         std::to_string(size.rows) + ")";
}

bool operator==(TerminalSize a, TerminalSize b) {
  return a.rows == b.rows && a.columns == b.columns;
}

} // namespace

TerminalRenderer::TerminalRenderer(TerminalCapabilities capabilities, GlyphBytes glyphs)
    : capabilities_(std::move(capabilities)), glyphs_(std::move(glyphs)), colors_(capabilities_) {}

std::string TerminalRenderer::render(const ScreenImage& image, TerminalSize size) {
  std::string out;
  if (showNotice(out, size)) {
    return out;
  }
  fitTo(size);
  if (!image.cursor.visible) {
    hideCursor(out);
  }
  clearIfShorter(out, image);
  drawCells(out, image);
  if (image.cursor.visible) {
    showCursor(out, image.cursor);
  }
  return out;
}

std::string TerminalRenderer::release(const ScreenImage& image, TerminalSize size) {
  std::string out;
  if (!showNotice(out, size)) {
    fitTo(size);
    clearIfShorter(out, image);
    drawCells(out, image);
    giveBackBorderArea(out);
    moveTo(out, {image.cursor.position.row - 1, image.cursor.position.column - 1});
  }
  out += restoringSequence(capabilities_);
  pen_ = PenState{};
  look_ = CursorLook::unknown;
  return out;
}

void TerminalRenderer::forget() {
  noticeShown_ = false;
  size_ = {};
  shown_.clear();
  pen_.reset();
  cursor_.reset();
  look_ = CursorLook::unknown;
}

// Below the grid's size the terminal shows only what is wrong, until it grows.
bool TerminalRenderer::showNotice(std::string& out, TerminalSize size) {
  if (size.rows >= screenRows && size.columns >= screenColumns) {
    return false;
  }
  if (noticeShown_ && size_ == size) {
    return true;
  }
  forget();
  const std::string home =
      capabilities_.clearScreen.empty() ? withParameters(capabilities_.cursorAddress, 0, 0) : capabilities_.clearScreen;
  out += capabilities_.resetAttributes + capabilities_.hideCursor + home + noticeFor(size);
  noticeShown_ = true;
  size_ = size;
  pen_ = PenState{};
  look_ = CursorLook::hidden;
  return true;
}

// A terminal that changed its size may have moved or rewrapped anything.
void TerminalRenderer::fitTo(TerminalSize size) {
  if (size_ != size) {
    forget();
    size_ = size;
  }
  shown_.resize(static_cast<std::size_t>(size.rows) * static_cast<std::size_t>(size.columns));
}

// Where most of the terminal must change and most of what it must show is
// blanks of one colour, clearing it in that colour and drawing the rest is
// shorter. Erased cells take the current background only where the terminal
// says so.
void TerminalRenderer::clearIfShorter(std::string& out, const ScreenImage& image) {
  if (!capabilities_.backColorErase || capabilities_.clearScreen.empty()) {
    return;
  }
  constexpr std::size_t colours = 16;
  std::array<int, 2 * colours * colours> blanks{};
  const auto indexOf = [](const Pen& pen) {
    return std::size_t{pen.foreground} + colours * std::size_t{pen.background} + (pen.blink ? colours * colours : 0);
  };
  int changed = 0;
  std::optional<TerminalCell> commonest;
  for (int row = 0; row < size_.rows; ++row) {
    for (int column = 0; column < size_.columns; ++column) {
      const TerminalCell wanted = wantedAt(image, {row, column});
      changed += shownAt({row, column}) != wanted ? 1 : 0;
      if (wanted.code == ' ' && (!commonest || ++blanks.at(indexOf(wanted.pen)) > blanks.at(indexOf(commonest->pen)))) {
        commonest = wanted;
      }
    }
  }
  constexpr int clearingCost = 16; // the clear and a colour change, about
  const int drawnAfter = size_.rows * size_.columns - (commonest ? blanks.at(indexOf(commonest->pen)) : 0);
  if (!commonest || drawnAfter + clearingCost >= changed) {
    return;
  }
  setPen(out, commonest->pen);
  out += capabilities_.clearScreen;
  std::fill(shown_.begin(), shown_.end(), commonest);
  cursor_ = Place{0, 0};
}

void TerminalRenderer::drawCells(std::string& out, const ScreenImage& image) {
  for (int row = 0; row < size_.rows; ++row) {
    for (int column = 0; column < size_.columns;) {
      const Place place{row, column};
      const TerminalCell wanted = wantedAt(image, place);
      if (shownAt(place) == wanted) {
        ++column;
      } else if (const int erased = eraseBlanks(out, image, place); erased > 0) {
        column += erased;
      } else {
        if (!skipsCell(place)) {
          drawCell(out, place, wanted);
        }
        ++column;
      }
    }
  }
}

// A run of blanks in one colour that is longer than the sequence erasing it:
// to the end of the row, or a number of cells, after which a move follows.
// Returns the number of cells erased, or 0 where writing them is as short.
int TerminalRenderer::eraseBlanks(std::string& out, const ScreenImage& image, Place place) {
  const TerminalCell blank = wantedAt(image, place);
  if (!capabilities_.backColorErase || blank.code != ' ') {
    return 0;
  }
  int end = place.column;
  int lastChange = place.column;
  for (; end < size_.columns && wantedAt(image, {place.row, end}) == blank; ++end) {
    lastChange = shownAt({place.row, end}) != blank ? end : lastChange;
  }
  const auto span = static_cast<std::size_t>(lastChange) - static_cast<std::size_t>(place.column) + 1;
  constexpr std::size_t moveAfterwards = 4;
  std::string erase;
  int erased = 0;
  if (end == size_.columns && !capabilities_.clearToLineEnd.empty() && capabilities_.clearToLineEnd.size() < span) {
    erase = capabilities_.clearToLineEnd;
    erased = size_.columns - place.column;
  } else if (!capabilities_.eraseCharacters.empty()) {
    std::string characters = withParameters(capabilities_.eraseCharacters, static_cast<int>(span));
    if (characters.size() + moveAfterwards < span) {
      erase = std::move(characters);
      erased = static_cast<int>(span);
    }
  }
  if (erased == 0) {
    return 0;
  }
  moveTo(out, place);
  setPen(out, blank.pen);
  out += erase;
  for (int column = place.column; column < place.column + erased; ++column) {
    shownAt({place.row, column}) = blank;
  }
  return erased;
}

// Beyond the grid the terminal's own colours come back, so that no border
// stays around what follows the run; the grid stays as the run left it.
void TerminalRenderer::giveBackBorderArea(std::string& out) {
  if (size_.rows == screenRows && size_.columns == screenColumns) {
    return;
  }
  out += colors_.change(pen_, PenState{});
  pen_ = PenState{};
  const bool clearsBelow = size_.rows > screenRows && !capabilities_.clearToEnd.empty();
  for (int row = 0; row < size_.rows; ++row) {
    if (row == screenRows && clearsBelow) {
      moveTo(out, {row, 0});
      out += capabilities_.clearToEnd;
      std::fill(shown_.begin() + static_cast<std::ptrdiff_t>(row) * size_.columns, shown_.end(), std::nullopt);
      break;
    }
    const int from = row < screenRows ? screenColumns : 0;
    if (from < size_.columns) {
      eraseToRowEnd(out, {row, from});
    }
  }
}

// Without el, blanks in the terminal's own colours.
void TerminalRenderer::eraseToRowEnd(std::string& out, Place place) {
  moveTo(out, place);
  if (!capabilities_.clearToLineEnd.empty()) {
    out += capabilities_.clearToLineEnd;
  } else {
    for (int column = place.column; column < size_.columns; ++column) {
      out += skipsCell({place.row, column}) ? "" : " ";
    }
    cursor_.reset();
  }
  for (int column = place.column; column < size_.columns; ++column) {
    shownAt({place.row, column}).reset();
  }
}

// Beyond the grid, blanks in the border colour.
TerminalRenderer::TerminalCell TerminalRenderer::wantedAt(const ScreenImage& image, Place place) {
  if (place.row >= screenRows || place.column >= screenColumns) {
    const auto border = static_cast<std::uint8_t>(image.borderRegister & 15);
    return {' ', {border, border, false}};
  }
  const Cell cell = image.cells.at(static_cast<std::size_t>(place.row)).at(static_cast<std::size_t>(place.column));
  return {cell.code,
          {static_cast<std::uint8_t>(cell.attribute & 15), static_cast<std::uint8_t>((cell.attribute >> 4) & 7),
           (cell.attribute & 128) != 0}};
}

void TerminalRenderer::drawCell(std::string& out, Place place, const TerminalCell& cell) {
  moveForPrint(out, place);
  setPen(out, cell.pen);
  out += glyphs_.at(cell.code);
  shownAt(place) = cell;
  cursor_ = Place{place.row, place.column + 1};
}

// With automatic margins, the character after the last column lands at the
// start of the next row without a move.
void TerminalRenderer::moveForPrint(std::string& out, Place place) {
  const bool wraps = capabilities_.autoMargins && cursor_ && place.column == 0 && cursor_->row + 1 == place.row &&
                     cursor_->column == size_.columns;
  if (!wraps) {
    moveTo(out, place);
  }
}

namespace {

void keepShorter(std::optional<std::string>& best, std::optional<std::string> candidate) {
  if (candidate && (!best || candidate->size() < best->size())) {
    best = std::move(candidate);
  }
}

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

void TerminalRenderer::moveTo(std::string& out, Place place) {
  if (cursor_ == place) {
    return;
  }
  std::optional<std::string> best = withParameters(capabilities_.cursorAddress, place.row, place.column);
  if (place == Place{0, 0} && !capabilities_.cursorHome.empty()) {
    keepShorter(best, capabilities_.cursorHome);
  }
  if (cursor_) {
    keepShorter(best, relativeMove(*cursor_, place));
  }
  out += *best;
  cursor_ = place;
}

// From where the cursor stands, or from the start of its row; a cursor
// waiting for the wrap at the end of a row has a column only after a
// carriage return.
std::optional<std::string> TerminalRenderer::relativeMove(Place from, Place to) const {
  std::optional<std::string> best;
  const auto byRowThenColumn = [&](int fromColumn) -> std::optional<std::string> {
    const auto vertical = verticalMove(from.row, to.row);
    const auto horizontal = horizontalMove(to.row, fromColumn, to.column);
    return vertical && horizontal ? std::optional(*vertical + *horizontal) : std::nullopt;
  };
  if (from.column < size_.columns) {
    keepShorter(best, byRowThenColumn(from.column));
  }
  if (!capabilities_.carriageReturn.empty()) {
    if (auto fromStart = byRowThenColumn(0)) {
      keepShorter(best, capabilities_.carriageReturn + *fromStart);
    }
  }
  return best;
}

// A line feed is left out: the terminal may turn it into a new line.
std::optional<std::string> TerminalRenderer::verticalMove(int from, int to) const {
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

std::optional<std::string> TerminalRenderer::horizontalMove(int row, int from, int to) const {
  if (from == to) {
    return std::string{};
  }
  std::optional<std::string> best = filled(capabilities_.columnAddress, to);
  if (to < from) {
    keepShorter(best, repeated(capabilities_.cursorLeft, from - to));
    keepShorter(best, filled(capabilities_.cursorLeftBy, from - to));
  } else {
    keepShorter(best, filled(capabilities_.cursorRightBy, to - from));
    keepShorter(best, reprint(row, from, to));
  }
  return best;
}

// Rewriting a few cells that already show in the current colours is often
// shorter than moving over them.
std::optional<std::string> TerminalRenderer::reprint(int row, int from, int to) const {
  if (to - from > longestReprint) {
    return std::nullopt;
  }
  std::string glyphs;
  for (int column = from; column < to; ++column) {
    const auto& shown = shownAt({row, column});
    if (!shown || !penShows(shown->pen)) {
      return std::nullopt;
    }
    glyphs += glyphs_.at(shown->code);
  }
  return glyphs;
}

void TerminalRenderer::setPen(std::string& out, const Pen& pen) {
  const PenState wanted = colors_.stateFor(pen);
  out += colors_.change(pen_, wanted);
  pen_ = wanted;
}

bool TerminalRenderer::penShows(const Pen& pen) const {
  return pen_ == colors_.stateFor(pen);
}

void TerminalRenderer::hideCursor(std::string& out) {
  if (look_ != CursorLook::hidden) {
    out += capabilities_.hideCursor;
    look_ = CursorLook::hidden;
  }
}

void TerminalRenderer::showCursor(std::string& out, const CursorState& cursor) {
  moveTo(out, {cursor.position.row - 1, cursor.position.column - 1});
  if (look_ == CursorLook::unknown || look_ == CursorLook::hidden) {
    out += capabilities_.normalCursor;
    // Without a shape setting, the normal cursor stands for the underline.
    look_ = capabilities_.cursorShape.empty() ? CursorLook::underline : CursorLook::normal;
  }
  const CursorLook wanted = cursor.insertShape ? CursorLook::block : CursorLook::underline;
  if (look_ != wanted) {
    out += shapeSequence(wanted);
    look_ = wanted;
  }
}

// DECSCUSR 3 and 1: the blinking underline and block of the PC
// display. Elsewhere the "very visible" cursor is the nearest to a block.
std::string TerminalRenderer::shapeSequence(CursorLook look) const {
  if (!capabilities_.cursorShape.empty()) {
    return withParameters(capabilities_.cursorShape, look == CursorLook::block ? 1 : 3);
  }
  return look == CursorLook::block ? capabilities_.visibleCursor : capabilities_.normalCursor;
}

// Writing the bottom right cell of a terminal that wraps at once would scroll it.
bool TerminalRenderer::skipsCell(Place place) const {
  return capabilities_.autoMargins && !capabilities_.eatsNewline && place.row == size_.rows - 1 &&
         place.column == size_.columns - 1;
}

std::optional<TerminalRenderer::TerminalCell>& TerminalRenderer::shownAt(Place place) {
  return shown_.at(static_cast<std::size_t>(place.row) * static_cast<std::size_t>(size_.columns) +
                   static_cast<std::size_t>(place.column));
}

const std::optional<TerminalRenderer::TerminalCell>& TerminalRenderer::shownAt(Place place) const {
  return shown_.at(static_cast<std::size_t>(place.row) * static_cast<std::size_t>(size_.columns) +
                   static_cast<std::size_t>(place.column));
}

} // namespace colorsetup
