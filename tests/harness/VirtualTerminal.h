#pragma once

#include "ports/DisplayPort.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vterm.h>

namespace colorsetup {

inline std::ostream& operator<<(std::ostream& out, const ScreenPosition& position) {
  return out << "row " << position.row << " column " << position.column;
}

} // namespace colorsetup

namespace colorsetup::testing {

// Colours read back from the terminal are given in the PC's numbering, 0 to
// 15. These two stand for everything else.
// The sixteen colours of the PC display as 0xRRGGBB, by PC colour number.
inline constexpr std::array<std::uint32_t, 16> pcPalette{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

inline constexpr int terminalDefaultColor = -1; // the terminal's own colour, which a user may have set to anything
inline constexpr int foreignColor = -2;         // neither one of the sixteen nor the default

// What one terminal cell shows.
struct ScreenCell {
  char32_t glyph = U' ';
  int foreground = terminalDefaultColor;
  int background = terminalDefaultColor;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};
std::ostream& operator<<(std::ostream& out, const ScreenCell& cell);

// Whether a cell away from the cursor looks as wanted: a blank shows nothing
// of its foreground, bold and blink.
inline bool looksLike(const ScreenCell& shown, const ScreenCell& wanted) {
  const bool blanks = shown.glyph == U' ' && wanted.glyph == U' ' && !shown.reverse && !wanted.reverse;
  return shown == wanted || (blanks && shown.background == wanted.background);
}

// A colour as the terminal received it: its own, an index of its palette, or
// an RGB value 0xRRGGBB.
struct ReceivedColor {
  enum class Kind : std::uint8_t { terminalOwn, index, rgb };
  Kind kind = Kind::terminalOwn;
  std::uint32_t value = 0;
  friend bool operator==(const ReceivedColor&, const ReceivedColor&) = default;
};
std::ostream& operator<<(std::ostream& out, const ReceivedColor& color);

// What xterm and most terminals show for an index of the 256-colour palette
// from 16 on, as 0xRRGGBB: a 6x6x6 cube, then a ramp of greys.
std::uint32_t paletteRgb(int index);

struct ReceivedColors {
  ReceivedColor foreground;
  ReceivedColor background;
};

// A rectangle of cells, 1-based and inclusive.
struct ScreenArea {
  int firstRow = 1;
  int firstColumn = 1;
  int lastRow = 1;
  int lastColumn = 1;
};

enum class CursorShape { block, underline, bar };

// The terminal the program talks to: everything it writes is fed in here, and
// libvterm keeps the screen, the cursor and the modes as a real terminal would.
// Its answers to queries collect until taken.
class VirtualTerminal {
public:
  VirtualTerminal(int rows, int columns);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;
  VirtualTerminal(VirtualTerminal&&) = delete;
  VirtualTerminal& operator=(VirtualTerminal&&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);
  [[nodiscard]] int rows() const;
  [[nodiscard]] int columns() const;

  // The bytes the terminal sends for a key in its current keypad and cursor
  // key modes.
  [[nodiscard]] std::string pressKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  // The terminal's answers to queries since the last call.
  [[nodiscard]] std::string takeReplies();
  // Answers the operating system commands libvterm leaves alone, such as the
  // colour queries (OSC 4, 10 and 11): `answer` gets the command without its
  // introducer and terminator and gives what the terminal sends back.
  void answerCommands(std::function<std::string(std::string_view)> answer) { answerCommand_ = std::move(answer); }

  // Colours read back as PC colours: palette indexes below 16 in the ANSI
  // order, the others where they come within 10/255 in each channel of a PC
  // colour, RGB values where they are one.
  [[nodiscard]] ScreenCell cell(int row, int column) const;
  [[nodiscard]] ReceivedColors receivedColors(int row, int column) const;
  // The row's glyphs as UTF-8, every column.
  [[nodiscard]] std::string rowText(int row) const;
  // Every row, trailing blanks dropped, for failure messages.
  [[nodiscard]] std::string screenText() const;
  // Where the text first stands, reading the rows as they run on, so that a
  // text the terminal wrapped at its edge is found too.
  [[nodiscard]] std::optional<ScreenPosition> find(std::string_view text) const;
  // The cells of the area that fail `wanted`, described one per line (the first
  // few of them), or the empty text when every cell passes.
  [[nodiscard]] std::string cellsNotMatching(const ScreenArea& area,
                                             const std::function<bool(const ScreenCell&)>& wanted) const;

  [[nodiscard]] ScreenPosition cursor() const;
  [[nodiscard]] bool cursorVisible() const { return cursorVisible_; }
  [[nodiscard]] CursorShape cursorShape() const { return cursorShape_; }
  [[nodiscard]] bool cursorBlinks() const { return cursorBlinks_; }
  // The Linux console's cursor type, as "CSI ? type c" last set it (the
  // description's civis, cnorm and cvvis there), 0 where nothing set it:
  // libvterm knows no such sequence and keeps no shape for it.
  [[nodiscard]] long consoleCursorType() const { return consoleCursorType_; }

private:
  static int onTermProp(VTermProp prop, VTermValue* value, void* self);
  static void onOutput(const char* bytes, std::size_t length, void* self);
  static int onUnknownCommand(const char* command, std::size_t length, void* self);
  static int onUnknownControl(const char* leader, const long arguments[], int count, const char* intermediates,
                              char command, void* self);

  VTerm* vterm_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  VTermParserCallbacks unknownControls_{};
  std::string replies_;
  std::function<std::string(std::string_view)> answerCommand_;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::block;
  bool cursorBlinks_ = true;
  long consoleCursorType_ = 0;
};

// The cells of the first `rows` rows where `shown` differs from `wanted`, and
// the cursor, described; the empty text where the two show the same.
std::string differences(const VirtualTerminal& wanted, const VirtualTerminal& shown, int rows);

} // namespace colorsetup::testing
