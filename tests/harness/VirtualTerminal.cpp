/*
 * Wraps a libvterm terminal so that a program's output can be fed in and read back as cells, text
 * and cursor state. Bytes enter through feed; libvterm updates its screen and calls the static
 * callbacks, which get the object as `self` and record cursor properties and bytes to send back.
 * Query answers and key sequences arrive through the same output callback and so share `replies_`.
 * Reading starts at cell, which turns one libvterm cell into PC colours; row text, searching and
 * comparing are built on it. Positions are 1-based here and 0-based in libvterm.
 */
#include "VirtualTerminal.h"

#include "terminal/utf8.h"

#include <array>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <utility>

namespace colorsetup::testing {

namespace {

// ANSI colour index k shows PC colour ansiToPc[k]; the order is its own inverse.
constexpr std::array<int, 8> ansiToPc{0, 4, 2, 6, 1, 5, 3, 7};

// Reads the RGB member of a union, so the colour must not be an indexed one; received rules that
// out before it calls this.
std::uint32_t rgbOf(const VTermColor& color) {
  return (std::uint32_t{color.rgb.red} << 16U) | (std::uint32_t{color.rgb.green} << 8U) | std::uint32_t{color.rgb.blue};
}

// Compares channel by channel, so that a large difference in one cannot hide in a sum: 0xAF0000 is
// near 0xAA0000, with red 5 apart and the others equal.
bool isNear(std::uint32_t a, std::uint32_t b) {
  constexpr int nearEnough = 10;
  for (unsigned shift = 0; shift <= 16; shift += 8) {
    const int difference = static_cast<int>((a >> shift) & 0xFFU) - static_cast<int>((b >> shift) & 0xFFU);
    if (difference > nearEnough || difference < -nearEnough) {
      return false;
    }
  }
  return true;
}

// The channels of the PC colours are 0x00, 0x55, 0xAA or 0xFF, 85 apart. With a tolerance of 10 at
// most one entry can match, so the order of the search does not matter.
int pcColorMatching(std::uint32_t rgb, bool nearIsEnough) {
  for (std::size_t k = 0; k < pcPalette.size(); ++k) {
    if (pcPalette.at(k) == rgb || (nearIsEnough && isNear(pcPalette.at(k), rgb))) {
      return static_cast<int>(k);
    }
  }
  return foreignColor;
}

// The default flags must be tested first: libvterm keeps them beside the colour's index or RGB
// form, so a default colour would otherwise pass for one the program had chosen.
ReceivedColor received(const VTermColor& color) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return {};
  }
  if (VTERM_COLOR_IS_INDEXED(&color)) {
    return {ReceivedColor::Kind::index, color.indexed.idx};
  }
  return {ReceivedColor::Kind::rgb, rgbOf(color)};
}

// Expects well-formed UTF-8. The lead byte gives the length, and each further byte adds six bits:
// E2 94 80 starts as 2, becomes 0x94 and ends as 0x2500.
std::u32string decodeUtf8(std::string_view text) {
  std::u32string result;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    std::uint32_t code = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6U) | (static_cast<unsigned char>(text[i + k]) & 0x3FU);
    }
    result += static_cast<char32_t>(code);
    i += length;
  }
  return result;
}

// Adds exactly one code point for each column, blanks included. The find method relies on this to
// turn an offset into a row and a column.
std::u32string rowGlyphs(const VirtualTerminal& terminal, int row) {
  std::u32string glyphs;
  for (int column = 1; column <= terminal.columns(); ++column) {
    glyphs += terminal.cell(row, column).glyph;
  }
  return glyphs;
}

std::string utf8(std::u32string_view glyphs) {
  std::string text;
  for (const char32_t c : glyphs) {
    appendUtf8(text, c);
  }
  return text;
}

// The first sixteen palette entries are the terminal's theme, which shows the
// PC colours only by convention; the others have fixed values, of which the
// nearest are as near as the palette comes. An RGB value must be exact.
int pcColor(const VTermColor& color) {
  const ReceivedColor colour = received(color);
  switch (colour.kind) {
  case ReceivedColor::Kind::terminalOwn:
    return terminalDefaultColor;
  case ReceivedColor::Kind::index:
    if (colour.value < 16) {
      // The low three bits go through the table and the bright bit is kept: index 9 gives
      // ansiToPc[1], which is 4, plus 8, so PC colour 12.
      return ansiToPc.at(colour.value % 8) + static_cast<int>(colour.value & 8U);
    }
    return pcColorMatching(paletteRgb(static_cast<int>(colour.value)), true);
  case ReceivedColor::Kind::rgb:
    break;
  }
  return pcColorMatching(colour.value, false);
}

} // namespace

// The index must be 16 to 255. A smaller one wraps round in the conversion to an unsigned type,
// and `at` then throws.
std::uint32_t paletteRgb(int index) {
  constexpr int firstGrey = 232;
  if (index >= firstGrey) {
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - firstGrey));
    // The multiplication copies the grey into all three channels: index 232 gives 0x080808, index
    // 255 gives 0xEEEEEE.
    return grey * 0x010101U;
  }
  constexpr std::array<std::uint32_t, 6> levels{0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  const auto cube = static_cast<std::size_t>(index - 16);
  // The cube position is read as three digits in base 6, red first: index 124 is position 108,
  // digits 3, 0, 0, hence 0xAF0000.
  return (levels.at(cube / 36) << 16U) | (levels.at(cube / 6 % 6) << 8U) | levels.at(cube % 6);
}

std::ostream& operator<<(std::ostream& out, const ReceivedColor& color) {
  switch (color.kind) {
  case ReceivedColor::Kind::terminalOwn:
    return out << "the terminal's own";
  case ReceivedColor::Kind::index:
    return out << "index " << color.value;
  case ReceivedColor::Kind::rgb:
    break;
  }
  // A stream of its own keeps the hexadecimal base and the fill character from sticking to `out`.
  std::ostringstream hex;
  hex << std::hex << std::uppercase << std::setw(6) << std::setfill('0') << color.value;
  return out << "RGB " << hex.str();
}

std::ostream& operator<<(std::ostream& out, const ScreenCell& cell) {
  std::string glyph;
  appendUtf8(glyph, cell.glyph);
  const auto color = [](int c) {
    return c == terminalDefaultColor ? std::string("default") : c == foreignColor ? "foreign" : std::to_string(c);
  };
  out << "'" << glyph << "' " << color(cell.foreground) << " on " << color(cell.background);
  if (cell.blink) {
    out << " blink";
  }
  if (cell.bold) {
    out << " bold";
  }
  if (cell.reverse) {
    out << " reverse";
  }
  return out;
}

// libvterm keeps pointers to the callback tables and to this object, which is why the tables are
// members and the class can be neither copied nor moved.
VirtualTerminal::VirtualTerminal(int rows, int columns)
    : vterm_(vterm_new(rows, columns)), screen_(vterm_obtain_screen(vterm_)) {
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &VirtualTerminal::onOutput, this);
  callbacks_.settermprop = &VirtualTerminal::onTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  unknownControls_.csi = &VirtualTerminal::onUnknownControl;
  unknownControls_.osc = &VirtualTerminal::onUnknownCommand;
  vterm_screen_set_unrecognised_fallbacks(screen_, &unknownControls_, this);
  // With the alternate screen available, a program that switches to it and
  // back leaves the main screen as it found it, as on a real terminal.
  vterm_screen_enable_altscreen(screen_, 1);
  // Comes after the callbacks are set, so that the cursor properties the reset announces reach
  // onTermProp.
  vterm_screen_reset(screen_, 1);
}

// Frees the screen as well, which belongs to the VTerm.
VirtualTerminal::~VirtualTerminal() {
  vterm_free(vterm_);
}

// A sequence may be split between two calls, since libvterm's parser keeps its state from one to
// the next.
void VirtualTerminal::feed(std::string_view bytes) {
  if (!bytes.empty()) {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
  }
}

void VirtualTerminal::resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
}

int VirtualTerminal::rows() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  return rows;
}

int VirtualTerminal::columns() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  return columns;
}

// libvterm hands the key's bytes to onOutput, which appends them to `replies_`. They are cut off
// again here, so that query answers already waiting there stay untouched for takeReplies.
std::string VirtualTerminal::pressKey(VTermKey key, VTermModifier modifiers) {
  const std::size_t before = replies_.size();
  vterm_keyboard_key(vterm_, key, modifiers);
  std::string bytes = replies_.substr(before);
  replies_.resize(before);
  return bytes;
}

std::string VirtualTerminal::takeReplies() {
  return std::exchange(replies_, {});
}

// An erased cell has no character in libvterm and reads as a blank. Of a character with combining
// marks just the first code point is kept.
ScreenCell VirtualTerminal::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  return ScreenCell{
      .glyph = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]),
      .foreground = pcColor(raw.fg),
      .background = pcColor(raw.bg),
      .blink = raw.attrs.blink != 0,
      .bold = raw.attrs.bold != 0,
      .reverse = raw.attrs.reverse != 0,
  };
}

// Keeps apart what cell merges: index 4 and RGB 0x0000AA both read there as PC colour 1.
ReceivedColors VirtualTerminal::receivedColors(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  return {received(raw.fg), received(raw.bg)};
}

std::string VirtualTerminal::rowText(int row) const {
  return utf8(rowGlyphs(*this, row));
}

std::string VirtualTerminal::screenText() const {
  std::string text;
  for (int row = 1; row <= rows(); ++row) {
    std::u32string glyphs = rowGlyphs(*this, row);
    // On a blank row the search gives npos, and adding 1 wraps it to 0, so the whole row is
    // erased.
    glyphs.erase(glyphs.find_last_not_of(U' ') + 1);
    text += utf8(glyphs) + "\n";
  }
  return text;
}

// The rows are joined without a separator. At 80 columns, offset 85 is row 2, column 6.
std::optional<ScreenPosition> VirtualTerminal::find(std::string_view text) const {
  std::u32string glyphs;
  for (int row = 1; row <= rows(); ++row) {
    glyphs += rowGlyphs(*this, row);
  }
  const std::size_t at = glyphs.find(decodeUtf8(text));
  if (at == std::u32string::npos) {
    return std::nullopt;
  }
  const auto width = static_cast<std::size_t>(columns());
  return ScreenPosition{static_cast<int>(at / width) + 1, static_cast<int>(at % width) + 1};
}

std::string VirtualTerminal::cellsNotMatching(const ScreenArea& area,
                                              const std::function<bool(const ScreenCell&)>& wanted) const {
  constexpr int shown = 5;
  std::ostringstream out;
  int failing = 0;
  for (int row = area.firstRow; row <= area.lastRow; ++row) {
    for (int column = area.firstColumn; column <= area.lastColumn; ++column) {
      const ScreenCell found = cell(row, column);
      // The count goes up for each failing cell, even when it is no longer printed: eight failures
      // give five lines and "... 3 more".
      if (!wanted(found) && ++failing <= shown) {
        out << "row " << row << " column " << column << ": " << found << "\n";
      }
    }
  }
  if (failing > shown) {
    out << "... " << failing - shown << " more\n";
  }
  return out.str();
}

ScreenPosition VirtualTerminal::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

// libvterm keeps a new property value only if the callback accepts it, so properties not recorded
// here are answered with 1 too.
int VirtualTerminal::onTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto& terminal = *static_cast<VirtualTerminal*>(self);
  switch (prop) {
  case VTERM_PROP_CURSORVISIBLE:
    terminal.cursorVisible_ = value->boolean != 0;
    break;
  case VTERM_PROP_CURSORBLINK:
    terminal.cursorBlinks_ = value->boolean != 0;
    break;
  case VTERM_PROP_CURSORSHAPE:
    terminal.cursorShape_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::underline
                            : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::bar
                                                                               : CursorShape::block;
    break;
  default:
    break;
  }
  return 1;
}

// "CSI ? 6 c" arrives as leader "?", argument 6 and command 'c', and stores 6; an omitted argument
// counts as 0. Returning 0 reports the sequence as not handled.
int VirtualTerminal::onUnknownControl(const char* leader, const long arguments[], int count,
                                      const char* /*intermediates*/, char command, void* self) {
  if (leader != nullptr && std::string_view(leader) == "?" && command == 'c' && count >= 1) {
    static_cast<VirtualTerminal*>(self)->consoleCursorType_ = CSI_ARG_OR(arguments[0], 0);
    return 1;
  }
  return 0;
}

// The answer joins `replies_` at once, so it keeps its place in order among libvterm's own
// answers.
int VirtualTerminal::onUnknownCommand(const char* command, std::size_t length, void* self) {
  auto& terminal = *static_cast<VirtualTerminal*>(self);
  if (!terminal.answerCommand_) {
    return 0;
  }
  terminal.replies_ += terminal.answerCommand_(std::string_view(command, length));
  return 1;
}

void VirtualTerminal::onOutput(const char* bytes, std::size_t length, void* self) {
  static_cast<VirtualTerminal*>(self)->replies_.append(bytes, length);
}

// Compares cells exactly, unlike looksLike: two blanks that differ only in foreground are
// reported. The columns are those of `wanted`, so both terminals should have the same size.
std::string differences(const VirtualTerminal& wanted, const VirtualTerminal& shown, int rows) {
  std::ostringstream out;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= wanted.columns(); ++column) {
      if (wanted.cell(row, column) != shown.cell(row, column)) {
        out << "row " << row << " column " << column << ": " << shown.cell(row, column) << " instead of "
            << wanted.cell(row, column) << "\n";
      }
    }
  }
  if (wanted.cursor() != shown.cursor() || wanted.cursorVisible() != shown.cursorVisible()) {
    out << "cursor at " << shown.cursor() << " instead of " << wanted.cursor() << "\n";
  }
  return out.str();
}

} // namespace colorsetup::testing
