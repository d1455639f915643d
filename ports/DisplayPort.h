#pragma once

#include <array>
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

using CellGrid = std::array<std::array<Cell, screenColumns>, screenRows>;

// The text screen as it stands, for reading only.
struct ScreenView {
  const CellGrid& cells;
  CursorState cursor;
  // The 5-bit border register: bits 0-3 the border colour, bit 4 the
  // high-background flag.
  int borderRegister = 0;
};

// Shows the text screen to the operator. The screen's changes stay in its own
// cells until the program presents them: before it waits for the operator or
// sounds a tone, and where it is busy for a while with something worth
// seeing on the screen.
class DisplayPort {
public:
  virtual ~DisplayPort() = default;
  // Brings what the operator sees up to date with the screen, sending only
  // what changed since the last present.
  virtual void present(const ScreenView& screen) = 0;
};

} // namespace colorsetup
