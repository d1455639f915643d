#pragma once

#include <cstdint>

namespace colorsetup {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

struct ScreenPosition {
  int row = 1;
  int column = 1;
  friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};

// One character cell: a code of the PC character set and its attribute byte
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorState {
  ScreenPosition position;
  bool visible = false;
  bool insertShape = false; // half block instead of an underline
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// Where the text screen reports every change it makes; a display shows it.
class DisplayPort {
public:
  virtual ~DisplayPort() = default;
  virtual void showCell(ScreenPosition position, Cell cell) = 0;
  virtual void showCursor(const CursorState& cursor) = 0;
  // The 5-bit border register: bits 0-3 the border colour, bit 4 the
  // high-background flag.
  virtual void showBorder(int borderRegister) = 0;
};

} // namespace colorsetup
