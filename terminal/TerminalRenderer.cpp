#include "terminal/TerminalRenderer.h"

#include <utility>

namespace colorsetup {

namespace {

// The display numbers its colours blue-green-red; ANSI numbers them red-green-blue.
constexpr std::array<int, 8> ansiOrder{0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int red, green, blue;
};
constexpr std::array<Rgb, 16> palette{{{0x00, 0x00, 0x00},
                                       {0x00, 0x00, 0xAA},
                                       {0x00, 0xAA, 0x00},
                                       {0x00, 0xAA, 0xAA},
                                       {0xAA, 0x00, 0x00},
                                       {0xAA, 0x00, 0xAA},
                                       {0xAA, 0x55, 0x00},
                                       {0xAA, 0xAA, 0xAA},
                                       {0x55, 0x55, 0x55},
                                       {0x55, 0x55, 0xFF},
                                       {0x55, 0xFF, 0x55},
                                       {0x55, 0xFF, 0xFF},
                                       {0xFF, 0x55, 0x55},
                                       {0xFF, 0x55, 0xFF},
                                       {0xFF, 0xFF, 0x55},
                                       {0xFF, 0xFF, 0xFF}}};

// Rewriting is tried over this many cells at most; a cursor move is rarely longer.
constexpr int longestReprint = 6;

// Bright forms take the terminal's bright colours, or bold where it has only eight.
std::string colorSequence(const TerminalCapabilities& capabilities, int color, bool isForeground) {
  if (capabilities.trueColor) {
    const Rgb rgb = palette.at(static_cast<std::size_t>(color));
    return "\x1b[" + std::string(isForeground ? "38" : "48") + ";2;" + std::to_string(rgb.red) + ";" +
           std::to_string(rgb.green) + ";" + std::to_string(rgb.blue) + "m";
  }
  const int bright = capabilities.colors >= 16 && color >= 8 ? 8 : 0;
  const int index = ansiOrder.at(static_cast<std::size_t>(color % 8)) + bright;
  return withParameters(isForeground ? capabilities.foreground : capabilities.background, index);
}

// The parameters of a lone "select graphic rendition" sequence, "0" for its
// empty form, or nothing for any other text.
std::optional<std::string> renditionParameters(std::string_view sequence) {
  if (sequence.size() < 3 || !sequence.starts_with("\x1b[") || !sequence.ends_with('m')) {
    return std::nullopt;
  }
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  if (parameters.find_first_not_of("0123456789;:") != std::string_view::npos) {
    return std::nullopt;
  }
  return parameters.empty() ? std::string("0") : std::string(parameters);
}

// Renditions in a row are one sequence with their parameters joined:
// "\x1b[37m\x1b[40m" goes as "\x1b[37;40m".
void appendRendition(std::string& out, const std::string& sequence) {
  const std::size_t last = out.rfind('\x1b');
  const auto before =
      last == std::string::npos ? std::nullopt : renditionParameters(std::string_view(out).substr(last));
  const auto added = renditionParameters(sequence);
  if (!before || !added) {
    out += sequence;
    return;
  }
  out.replace(last, std::string::npos, "\x1b[" + *before + ";" + *added + "m");
}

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
    : capabilities_(std::move(capabilities)), glyphs_(std::move(glyphs)) {
  for (int color = 0; color < 16; ++color) {
    foregrounds_.at(static_cast<std::size_t>(color)) = colorSequence(capabilities_, color, true);
    backgrounds_.at(static_cast<std::size_t>(color)) = colorSequence(capabilities_, color, false);
  }
}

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
  const PenState wanted = stateFor(pen);
  std::string change;
  // Blink and bold can only be taken away all at once, with the colours.
  if (!pen_ || (pen_->blink && !wanted.blink) || (pen_->bold && !wanted.bold)) {
    change = capabilities_.resetAttributes;
    pen_ = PenState{};
  }
  if (wanted.blink && !pen_->blink) {
    appendRendition(change, capabilities_.blink);
  }
  if (wanted.bold && !pen_->bold) {
    appendRendition(change, capabilities_.bold);
  }
  if (wanted.foreground != pen_->foreground) {
    appendRendition(change, foregrounds_.at(static_cast<std::size_t>(wanted.foreground)));
  }
  if (wanted.background != pen_->background) {
    appendRendition(change, backgrounds_.at(static_cast<std::size_t>(wanted.background)));
  }
  out += change;
  pen_ = wanted;
}

TerminalRenderer::PenState TerminalRenderer::stateFor(const Pen& pen) const {
  const bool boldForBright = !capabilities_.trueColor && capabilities_.colors < 16 && !capabilities_.bold.empty();
  return {pen.foreground, pen.background, pen.blink && !capabilities_.blink.empty(),
          boldForBright && pen.foreground >= 8};
}

bool TerminalRenderer::penShows(const Pen& pen) const {
  const PenState wanted = stateFor(pen);
  return pen_ && pen_->foreground == wanted.foreground && pen_->background == wanted.background &&
         pen_->blink == wanted.blink && pen_->bold == wanted.bold;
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
